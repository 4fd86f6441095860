// The play interface: score top centre, total money top left with a coin, the level title
// under the score, tips in a pill near the top, and the panels as rounded cards with one
// clear primary button each. Every label and panel is wired into the game controller;
// the panels start hidden.
#include <cstdio>
#include <string>

#include "content/play_resources.h"
#include "content/scenes/play_rewards.h"
#include "content/scenes/play_scene.h"
#include "content/scenes/ui_kit.h"
#include "engine/anim/animator.h"
#include "engine/assets/resources.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/ui_style.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rich_text.h"
#include "engine/ui/screen.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "game/card_fit.h"
#include "game/best_score_line.h"
#include "game/game_manager.h"
#include "game/money_row_centre.h"
#include "game/placement_skip.h"
#include "profile/user_registration.h"

namespace qh::content {
namespace {

using namespace ui;

// Flags: "Normal" and "Selected", each holding its pose once played.
std::shared_ptr<const AnimatorController> FlagController() {
  // Built once and shared by all the flags. An empty path means the flag itself, and "SelectFrame"
  // means the child of that name which BuildRegistrationPanel adds, so the two names must stay
  // equal.
  static const std::shared_ptr<const AnimatorController> controller = [] {
    auto normal = std::make_shared<AnimationClip>();
    normal->name = "FlagNormal";
    normal->length = 0.1f;
    // Single keys at time 0 set constant values. They undo what the selected pose leaves behind:
    // the larger scale and the visible frame.
    normal->Key("", AnimChannel::ScaleX, 0.0f, 1.0f)
        .Key("", AnimChannel::ScaleY, 0.0f, 1.0f)
        .Key("SelectFrame", AnimChannel::ColorA, 0.0f, 0.0f);
    auto selected = std::make_shared<AnimationClip>();
    selected->name = "FlagSelected";
    selected->length = 0.12f;
    // The flag grows by 14 percent in 0.12 s, from 52 by 35 to about 59 by 40, while the frame is
    // fully visible from the first moment.
    selected->Key("", AnimChannel::ScaleX, 0.0f, 1.0f)
        .Key("", AnimChannel::ScaleX, 0.12f, 1.14f)
        .Key("", AnimChannel::ScaleY, 0.0f, 1.0f)
        .Key("", AnimChannel::ScaleY, 0.12f, 1.14f)
        .Key("SelectFrame", AnimChannel::ColorA, 0.0f, 1.0f);
    auto c = std::make_shared<AnimatorController>();
    c->name = "Flag";
    // Neither state has a transition, so a flag stays in its state until another one is played on
    // it.
    c->states = {{"Normal", normal, 1.0f, {}}, {"Selected", selected, 1.0f, {}}};
    c->defaultState = "Normal";
    return c;
  }();
  return controller;
}

// A section fills the whole card and starts switched off. Sections of one card lie on top of each
// other, so showing two at once would mix their contents.
GameObject* Section(GameObject* card, const char* name) {
  GameObject* go = Fill(card, name);
  go->SetActive(false);
  return go;
}

void Hide(GameObject* go) { go->SetActive(false); }

// Two labels side by side, centred together on the card: a coin and "+N".
Text* MoneyLine(GameObject* parent, const char* name, glm::vec2 offset, int fontSize) {
  // Coin and label are both built at the middle of the row. MoneyRowCentre receives both rects and
  // the text, since where the pair must sit depends on how wide the amount is.
  GameObject* row = Rect(parent, std::string(name) + "Row", {0.5f, 1.0f}, offset, {400.0f, 56.0f});
  GameObject* coin = Rect(row, "Coin", {0.5f, 0.5f}, {0.0f, 0.0f}, {44.0f, 44.0f});
  AddImage(coin, Colors::White, CoinSprite())->raycastTarget = false;
  GameObject* label = Rect(row, name, {0.5f, 0.5f}, {0.0f, 0.0f}, {300.0f, 56.0f});
  label->GetComponent<RectTransform>()->pivot = {0.0f, 0.5f};  // grows to the right from its left edge
  Text* money = AddText(label, "+0", fontSize, kInk, TextAnchor::MiddleLeft, true);
  auto* centre = row->AddComponent<MoneyRowCentre>();
  centre->label = money;
  centre->coin = coin->GetComponent<RectTransform>();
  centre->labelRect = label->GetComponent<RectTransform>();
  return money;
}

// "Best: N" or "New best!" in the card's top right corner, whenever its board shows.
void AddBestScoreLine(GameObject* canvas, GameObject* card, const std::string& name) {
  // Kept in the corner above the titles, which reach up to two lines on the placed board.
  Text* best = Label(card, name, "Best: 0", {1.0f, 1.0f}, {-22.0f, -8.0f}, {220.0f, 26.0f}, 20, kGold, true);
  // The line hangs from the card's right edge, so right alignment keeps its end in place and lets
  // longer scores grow to the left.
  best->alignment = TextAnchor::MiddleRight;
  // The watcher sits on the canvas because the board starts hidden, and a component on it would
  // not run then. The name prefix keeps the watchers of the two boards apart.
  auto* watch = Rect(canvas, name + "Watch", {0.5f, 0.5f}, {0.0f, 0.0f}, {1.0f, 1.0f})->AddComponent<BestScoreLine>();
  watch->board = card->parent();
  watch->line = best;
}

// Nothing is resized here. The values wait on the section's own component, so several sections can
// share one card and each bring its own height and backdrop colour.
void FitCard(GameObject* section, GameObject* card, float height, Color backdrop) {
  auto* fit = section->AddComponent<CardFit>();
  fit->card = card->GetComponent<RectTransform>();
  // ModalCard returns the inner card; the backdrop image is on its parent, the panel.
  fit->backdrop = card->parent()->GetComponent<UIImage>();
  fit->height = height;
  fit->backdropColor = backdrop;
}

void BuildHud(Scene& scene, GameObject* canvas, GameManager& gm, const PlaySceneOptions& options) {
  const Look& look = LookFor(options.childMode);
  GameObject* shade = Rect(canvas, "TopShade", {0.5f, 1.0f}, {0.0f, 600.0f}, {540.0f, 800.0f});
  // Even above its lowest quarter's fade: under a phone's notch and status bar (however
  // deep the tallest screen lets it be), over the edge of the screen elsewhere.
  AddImage(shade, look.shade)->raycastTarget = false;
  shade->AddComponent<VerticalFade>()->fadeFrom = 0.75f;

  GameObject* moneyPill = Rect(canvas, "TotalMoney", {0.0f, 1.0f}, {14.0f, -16.0f}, {176.0f, 52.0f});
  AddRounded(moneyPill, look.pill, 26.0f)->raycastTarget = false;
  AddImage(Rect(moneyPill, "Coin", {0.0f, 0.5f}, {6.0f, 0.0f}, {40.0f, 40.0f}), Colors::White, CoinSprite())
      ->raycastTarget = false;
  gm.currentTotalMoneyText = AddText(Rect(moneyPill, "CurrentTotalMoneyText", {0.0f, 0.5f}, {54.0f, 0.0f}, {116.0f, 48.0f}),
                                     "0", 30, Colors::White, TextAnchor::MiddleLeft, true);
  if (options.childMode) AddOutline(gm.currentTotalMoneyText.get(), look.outline, 1.5f);

  // Score and title sit on whatever desk the level has: an outline keeps them readable on
  // light wood and marble as on slate.
  gm.currentScoreText = Label(canvas, "CurrentScoreText", "0", {0.5f, 1.0f}, {0.0f, -8.0f}, {300.0f, 84.0f}, 66,
                              Colors::White, true);
  AddOutline(gm.currentScoreText.get(), look.outline, 2.5f);
  Text* title = Label(canvas, "LevelTitle", "", {0.5f, 1.0f}, {0.0f, -90.0f}, {420.0f, 44.0f}, 30, look.title, true);
  title->richText = true;
  AddOutline(title, look.outline, 2.0f);
  gm.LevelMeshPro = title;

  // The tip pill: the label's own object carries the pill, so showing the label shows both.
  GameObject* tip = Rect(canvas, "TestTipsText", {0.5f, 1.0f}, {0.0f, -148.0f}, {500.0f, 116.0f});
  AddRounded(tip, look.tipPill, 40.0f)->raycastTarget = false;
  Text* tipText = AddText(tip, "", 22, Colors::White, TextAnchor::MiddleCenter, true);
  gm.TestTipsText = tipText;
  Hide(tip);

  // "+N" labels rise from the top of the stack, wherever the camera puts it on screen.
  GameObject* rewards = OnCameraPicture(canvas->AddChild("RewardDisplay"));
  auto* rewardsRect = rewards->AddComponent<RectTransform>();
  rewardsRect->anchorMin = rewardsRect->anchorMax = {0.0f, 1.0f};
  rewardsRect->pivot = {0.5f, 0.5f};
  rewardsRect->sizeDelta = {10.0f, 10.0f};
  // The scene is still being built, so its camera and stack are looked up in it, not
  // among the loaded scenes.
  Camera* cam = nullptr;
  GameObject* stack = nullptr;
  for (const auto& root : scene.roots()) {
    if (!cam) cam = root->GetComponent<Camera>();
    if (root->name == "MoneyManager") stack = root.get();
  }
  glm::vec2 stackOnScreen{270.0f, 200.0f + Screen::designTop()};
  if (cam && stack) {
    const glm::vec3 p = cam->WorldToScreenPoint(stack->transform.position() + glm::vec3(0.0f, 0.03f, 0.0f));
    if (p.z > 0.0f) stackOnScreen = {p.x, p.y};
  }
  rewardsRect->anchoredPosition = {stackOnScreen.x, Screen::designTop() - stackOnScreen.y};

  // The text a new reward label takes: the hand writes it at every grab.
  GameObject* model = Rect(canvas, "RewardScoreTextModel", {0.5f, 0.5f}, {0.0f, 0.0f}, {10.0f, 10.0f});
  gm.rewardScoreText = AddText(model, "+10", 40, Colors::White);
  Hide(model);
  // Under the boards and panels built after it.
  BuildRewardHud(canvas, options.childMode);

  // The boss banner covers the level title and its progress bar (it says the same) and
  // leaves the stack and the hand in view: the boss cuts right there.
  GameObject* boss = Rect(canvas, "BossComeUI", {0.5f, 1.0f}, {0.0f, -84.0f}, {360.0f, 86.0f});
  AddImage(boss, look.bossBanner)->raycastTarget = false;
  boss->AddComponent<RoundedCorners>()->radius = 30.0f;
  Label(boss, "BossText", "BOSS!", {0.5f, 1.0f}, {0.0f, 0.0f}, {340.0f, 58.0f}, 50, Colors::White, true);
  Label(boss, "BossSub", "Watch the big blade", {0.5f, 0.0f}, {0.0f, 6.0f}, {340.0f, 26.0f}, 20,
        Color{1.0f, 0.88f, 0.88f, 1.0f});
  gm.BossComeUI = boss;
  Hide(boss);

  if (options.dev) {
    Button* dev = MakeButton(canvas, "CheatingModeBtn", "Next level >>", {1.0f, 0.0f}, {-14.0f, 14.0f}, {210.0f, 58.0f},
               Color{0.25f, 0.25f, 0.32f, 0.85f}, &gm, "CheatingMode", 24);
    gm.CheatingModeBtn = &dev->gameObject();
  }
}

void BuildRevivalPanel(GameObject* canvas, GameManager& gm, const Look& look) {
  GameObject* card = ModalCard(canvas, "RevivalPanal", {460.0f, 600.0f}, 0.0f, look.backdrop);
  Label(card, "RevivalTitle", "Second chance?", {0.5f, 1.0f}, {0.0f, -34.0f}, {420.0f, 56.0f}, 42, kInk, true);
  GameObject* ring = Rect(card, "CountdownRing", {0.5f, 1.0f}, {0.0f, -110.0f}, {180.0f, 180.0f});
  AddRounded(ring, look.primary, 90.0f)->raycastTarget = false;
  gm.CountdownText = Label(ring, "CountdownText", "5", {0.5f, 0.5f}, {0.0f, 4.0f}, {180.0f, 160.0f}, 110,
                           Colors::White, true);
  Label(card, "RevivalHint", "Watch a short video to keep\nyour level and your score", {0.5f, 1.0f},
        {0.0f, -304.0f}, {420.0f, 70.0f}, 24, look.secondary);
  // The video button belongs to the ads facade, which wires it when it joins the scene.
  MakeButton(card, "WatchVideoBtn", "Revive", {0.5f, 0.0f}, {0.0f, 104.0f}, {360.0f, 84.0f}, kGood, nullptr, "", 36);
  MakeButton(card, "NotThanksBtn", "No thanks", {0.5f, 0.0f}, {0.0f, 30.0f}, {240.0f, 58.0f}, look.secondary, &gm,
             "NotThanksBtn", 26);
  gm.RevivalPanal = card->parent();
  Hide(card->parent());
}

// The board's three sections share one card; each sizes it to its content, over the
// buttons at the bottom (194 px with their margin).
void BuildLeaderboardBoard(GameObject* canvas, GameManager& gm, const Look& look) {
  GameObject* card = ModalCard(canvas, "SettleAccountsLBUI", {480.0f, 640.0f}, 0.0f, look.backdrop);

  GameObject* congrats = Section(card, "LBUIcongratulation");
  FitCard(congrats, card, 612.0f, look.backdrop);
  gm.CongratulationsText = Label(congrats, "CongratulationsText", "Your Current Ranking", {0.5f, 1.0f},
                                 {0.0f, -30.0f}, {440.0f, 96.0f}, 36, look.primary, true);
  gm.currentRankingLB = Label(congrats, "currentRankingLB", "#", {0.5f, 1.0f}, {0.0f, -126.0f}, {440.0f, 120.0f},
                              104, kGold, true);
  GameObject* player = Rect(congrats, "PlayerRow", {0.5f, 1.0f}, {0.0f, -262.0f}, {420.0f, 120.0f});
  AddRounded(player, Color{0.93f, 0.90f, 0.84f, 1.0f}, 22.0f)->raycastTarget = false;
  GameObject* flag = Rect(player, "countryImgLB", {0.0f, 0.5f}, {20.0f, 0.0f}, {96.0f, 64.0f});
  gm.countryImgLB = AddImage(flag, Colors::White);
  gm.countryImgLB->raycastTarget = false;
  gm.nameLB = AddText(Rect(player, "nameLB", {0.0f, 1.0f}, {134.0f, -14.0f}, {270.0f, 50.0f}), "", 34, kInk,
                      TextAnchor::MiddleLeft, true);
  gm.scoreLB = AddText(Rect(player, "scoreLB", {0.0f, 0.0f}, {134.0f, 14.0f}, {270.0f, 44.0f}), "", 30, look.secondary,
                       TextAnchor::MiddleLeft, true);
  GameObject* mark = Rect(player, "VerifiedMarkLB", {1.0f, 0.5f}, {-24.0f, 0.0f}, {40.0f, 50.0f});
  AddText(mark, "\u2713", 36, Color{0.16f, 0.55f, 0.22f, 1.0f}, TextAnchor::MiddleCenter, true)->raycastTarget = false;
  mark->SetActive(false);
  gm.VerifiedMarkLB = mark;

  GameObject* plain = Section(card, "LBUIsettleAccounts");
  FitCard(plain, card, 580.0f, look.backdrop);
  Label(plain, "SettleTitle", "Good game!", {0.5f, 1.0f}, {0.0f, -40.0f}, {440.0f, 64.0f}, 48, kInk, true);
  gm.settleAscore = Label(plain, "settleAscore", "Score: 0", {0.5f, 1.0f}, {0.0f, -140.0f}, {440.0f, 70.0f}, 46,
                          kInk, true);
  gm.currentEarnMoney = MoneyLine(plain, "currentEarnMoney", {0.0f, -226.0f}, 38);
  Label(plain, "SettleNote", "Your best score is already on the board", {0.5f, 1.0f}, {0.0f, -310.0f},
        {440.0f, 40.0f}, 22, look.secondary);

  GameObject* cleared = Section(card, "LBUIGameClearance");
  FitCard(cleared, card, 532.0f, look.celebrate);
  Label(cleared, "ClearTitle", "All 30 levels cleared!", {0.5f, 1.0f}, {0.0f, -40.0f}, {440.0f, 64.0f}, 40,
        look.primary, true);
  Label(cleared, "ClearSub", "Every boss beaten. Nothing is left to cut.", {0.5f, 1.0f}, {0.0f, -100.0f},
        {440.0f, 34.0f}, 22, look.secondary);
  Label(cleared, "GCScoreTextLB", "Score: 0", {0.5f, 1.0f}, {0.0f, -160.0f}, {440.0f, 70.0f}, 46, kInk, true);
  MoneyLine(cleared, "GCMoneyText", {0.0f, -246.0f}, 38);

  MakeButton(card, "LBReStartBtn", "Play again", {0.5f, 0.0f}, {0.0f, 110.0f}, {360.0f, 84.0f}, look.primary, &gm,
             "ReStart", 36);
  MakeButton(card, "LBBackMainBtn", "Menu", {0.5f, 0.0f}, {0.0f, 34.0f}, {220.0f, 58.0f}, look.secondary, &gm,
             "BackMainUI", 26);
  gm.SettleAccountsLBUI = card->parent();
  AddBestScoreLine(canvas, card, "LBBestScoreLine");
  gm.LBUIcongratulation = congrats;
  gm.LBUIsettleAccounts = plain;
  gm.LBUIGameClearance = cleared;
  Hide(card->parent());
}

void BuildNotPlacedBoard(GameObject* canvas, GameManager& gm, const Look& look) {
  GameObject* card = ModalCard(canvas, "SettleAccountsNotLBUI", {480.0f, 600.0f}, 0.0f, look.backdrop);
  Label(card, "GameOverTitle", "Game Over", {0.5f, 1.0f}, {0.0f, -36.0f}, {440.0f, 70.0f}, 56, kDanger, true);
  gm.scoreNotLB = Label(card, "scoreNotLB", "Score: 0", {0.5f, 1.0f}, {0.0f, -130.0f}, {440.0f, 70.0f}, 46, kInk,
                        true);
  gm.moneyNotLB = MoneyLine(card, "moneyNotLB", {0.0f, -214.0f}, 38);
  gm.NotPlacedNote = Label(card, "NotPlacedNote", GameManager::kNotPlacedNote, {0.5f, 1.0f}, {0.0f, -290.0f},
                           {440.0f, 70.0f}, 24, look.secondary);
  // Empty unless the score went onto this week's board.
  gm.weekRankNotLB = Label(card, "weekRankNotLB", "", {0.5f, 1.0f}, {0.0f, -360.0f}, {440.0f, 44.0f}, 32,
                           look.primary, true);
  MakeButton(card, "NotLBReStartBtn", "Play again", {0.5f, 0.0f}, {0.0f, 110.0f}, {360.0f, 84.0f}, look.primary, &gm,
             "ReStart", 36);
  MakeButton(card, "NotLBBackMainBtn", "Menu", {0.5f, 0.0f}, {0.0f, 34.0f}, {220.0f, 58.0f}, look.secondary, &gm,
             "BackMainUI", 26);
  gm.SettleAccountsNotLBUI = card->parent();
  AddBestScoreLine(canvas, card, "BestScoreLine");
  Hide(card->parent());
}

void BuildRegistrationPanel(GameObject* canvas, GameManager& gm, PlacementSkip* skip, const Look& look) {
  // A place on the board is a celebration too (the confetti falls as it opens).
  GameObject* card = ModalCard(canvas, "UserRegistrationUI", {500.0f, 860.0f}, 10.0f, look.celebrate);
  Label(card, "RegTitle", "You made the leaderboard!", {0.5f, 1.0f}, {0.0f, -24.0f}, {470.0f, 50.0f}, 34,
        look.primary, true);
  Label(card, "RegSub", "Pick your flag and enter a name", {0.5f, 1.0f}, {0.0f, -74.0f}, {470.0f, 32.0f}, 24,
        look.secondary);

  // The container's direct children are the flags, child i showing country index i: six to
  // a row, each with a fingertip's room on a small phone, in a list that scrolls.
  constexpr int kColumns = 6;
  constexpr float kCell = 76.0f;
  constexpr int kRows = (kFlagCount + kColumns - 1) / kColumns;
  GameObject* view = Rect(card, "CountryView", {0.5f, 1.0f}, {0.0f, -118.0f}, {kColumns * kCell, 436.0f});
  AddRounded(view, Color{0.0f, 0.0f, 0.0f, 0.06f}, 16.0f);
  GameObject* viewport = Fill(view, "Viewport");
  AddImage(viewport, Color{1.0f, 1.0f, 1.0f, 0.0f});
  viewport->AddComponent<Mask>()->showMaskGraphic = false;
  GameObject* list = viewport->AddChild("CountryList");
  auto* listRect = list->AddComponent<RectTransform>();
  listRect->anchorMin = {0.0f, 1.0f};
  listRect->anchorMax = {1.0f, 1.0f};
  listRect->pivot = {0.5f, 1.0f};
  listRect->sizeDelta = {0.0f, kRows * kCell};
  auto* scroll = view->AddComponent<ScrollRect>();
  scroll->content = listRect;
  scroll->viewport = viewport->GetComponent<RectTransform>();
  for (int i = 0; i < kFlagCount; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "Flag%02d", i + 1);
    GameObject* flag = list->AddChild(name);
    auto* rect = flag->AddComponent<RectTransform>();
    rect->anchorMin = rect->anchorMax = {0.0f, 1.0f};
    rect->pivot = {0.5f, 0.5f};
    rect->anchoredPosition = {(i % kColumns) * kCell + kCell * 0.5f, -((i / kColumns) * kCell + kCell * 0.5f)};
    rect->sizeDelta = {60.0f, 40.0f};
    AddImage(flag, Colors::White, Resources::Load<Sprite>("CountryImg/" + std::to_string(i + 1)));
    flag->AddComponent<Animator>()->controller = FlagController();
    GameObject* frame = Fill(flag, "SelectFrame");
    frame->GetComponent<RectTransform>()->SetOffsetMin({-4.0f, -4.0f});
    frame->GetComponent<RectTransform>()->SetOffsetMax({4.0f, 4.0f});
    AddImage(frame, Color{look.primary.r, look.primary.g, look.primary.b, 0.0f}, FrameSprite(68, 48))->raycastTarget = false;
  }
  auto* registration = list->AddComponent<UserRegistration>();
  for (const auto& flag : list->children()) flag->AddComponent<Button>()->onClick.AddPersistent(registration, "GetCountryID");

  InputField* field = MakeInputField(card, "NameInputField", "Your name", {0.5f, 0.0f}, {0.0f, 228.0f},
                                     {420.0f, 70.0f});
  GameObject* tip = Rect(card, "RegTipsText", {0.5f, 0.0f}, {0.0f, 184.0f}, {460.0f, 40.0f});
  Text* tipText = AddText(tip, "", 24, kDanger, TextAnchor::MiddleCenter, true);
  Hide(tip);
  MakeButton(card, "CommitCountryBtn", "Join the board", {0.5f, 0.0f}, {0.0f, 92.0f}, {380.0f, 84.0f}, look.primary,
             registration, "CommitCountryID", 34);
  MakeButton(card, "RegSkipBtn", "Not now", {0.5f, 0.0f}, {0.0f, 14.0f}, {220.0f, 56.0f}, Color{0.6f, 0.6f, 0.65f, 1.0f},
             skip, "Skip", 24);
  registration->UserRegistrationUI = card->parent();
  registration->TipsUI = tipText;
  registration->NameInputField = field;
  gm.UserRegistrationUI = card->parent();
  Hide(card->parent());
}

void BuildRenamePanel(GameObject* canvas, GameManager& gm, PlacementSkip* skip, const Look& look) {
  GameObject* card = ModalCard(canvas, "RenameUI", {480.0f, 470.0f}, 0.0f, look.backdrop);
  Label(card, "RenameTitle", "Pick a new name", {0.5f, 1.0f}, {0.0f, -34.0f}, {440.0f, 56.0f}, 40, kInk, true);
  Label(card, "RenameSub", "Someone else holds yours on the board", {0.5f, 1.0f}, {0.0f, -92.0f}, {440.0f, 34.0f},
        22, look.secondary);
  // Unlike in the registration panel, the field, the tip and the commit handler all belong to the
  // game controller here.
  gm.g_NameInputField = MakeInputField(card, "RenameInputField", "New name", {0.5f, 1.0f}, {0.0f, -148.0f},
                                       {420.0f, 70.0f});
  GameObject* tip = Rect(card, "RenameTipsText", {0.5f, 1.0f}, {0.0f, -226.0f}, {460.0f, 40.0f});
  gm.g_TipsUI = AddText(tip, "", 24, kDanger, TextAnchor::MiddleCenter, true);
  Hide(tip);
  MakeButton(card, "RenameCommitBtn", "Save name", {0.5f, 0.0f}, {0.0f, 96.0f}, {360.0f, 84.0f}, look.primary, &gm,
             "RenameCommitBtn", 34);
  MakeButton(card, "RenameSkipBtn", "Not now", {0.5f, 0.0f}, {0.0f, 30.0f}, {180.0f, 48.0f},
             Color{0.6f, 0.6f, 0.65f, 1.0f}, skip, "Skip", 22);
  gm.RenameUI = card->parent();
  Hide(card->parent());
}

}  // namespace

void BuildPlayInterface(Scene& scene, GameManager& gm, const PlaySceneOptions& options) {
  // The camera, the money stack's parent and the controller must exist by now: BuildHud projects
  // the stack through the camera, and the builders store their labels and panels in gm.
  GameObject* canvas = scene.CreateRoot("Canvas");
  canvas->AddComponent<Canvas>();
  canvas->AddComponent<RectTransform>()->Stretch();
  // Kept on the canvas, which stays active, and not on a panel that starts hidden. One instance
  // serves both panels that can be skipped.
  auto* skip = canvas->AddComponent<PlacementSkip>();

  const Look& look = LookFor(options.childMode);
  // The HUD comes first, so the panels built after it are drawn over it when they open.
  BuildHud(scene, canvas, gm, options);
  BuildRevivalPanel(canvas, gm, look);
  BuildLeaderboardBoard(canvas, gm, look);
  BuildNotPlacedBoard(canvas, gm, look);
  BuildRegistrationPanel(canvas, gm, skip, look);
  BuildRenamePanel(canvas, gm, skip, look);
}

}  // namespace qh::content
