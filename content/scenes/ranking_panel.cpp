// The ranking panel: the online board as a list of rows (medals for the first three, the
// local player's row tinted), a loading overlay while it arrives, pull down to refresh;
// tabs for the all-time, this week's and the player's country's board, and the player's
// own place pinned below the list.
#include <memory>
#include <string>

#include "content/scenes/start_panels.h"
#include "content/scenes/ui_kit.h"
#include "engine/anim/animator.h"
#include "engine/core/behaviour.h"
#include "engine/core/scene.h"
#include "engine/render/ui_style.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "leaderboard/leader_board_view.h"
#include "leaderboard/score_cell2.h"
#include "menu/start_script.h"

namespace qh::content::start {
namespace {

using namespace ui;

// List and pinned row are placed from the same numbers: the pinned row starts 24 above the card's
// bottom and is kPinnedHeight tall, so BuildRankingPanel starts the list at 24 + 72 + 10 = 106. A
// change of kPinnedHeight moves the list with it, but kListHeight does not shrink to match.
constexpr float kListWidth = 460.0f, kListHeight = 560.0f;
constexpr float kTabHeight = 48.0f, kPinnedHeight = 72.0f;
constexpr float kRowHeight = 78.0f;
const Color kRowPaper{0.99f, 0.97f, 0.93f, 1.0f};
const Color kWell{0.90f, 0.86f, 0.79f, 1.0f};

// The overlay's three looks: loading (dots running), timed out (its text breathing),
// failed (its text and the pull hint held).
std::shared_ptr<const AnimatorController> LoadingController() {
  // Built on the first call and kept for the whole run, so overlays built later share the same
  // controller and clips.
  static const std::shared_ptr<const AnimatorController> controller = [] {
    auto loading = std::make_shared<AnimationClip>();
    loading->name = "LoadingAni";
    loading->length = 1.2f;
    loading->loop = true;
    // The paths are child names below the object that carries the Animator, so they must match the
    // names BuildLoadingOverlay gives its children. All three clips key the alpha of both texts,
    // the hint and the dots; a clip that left one out would let the previous look's value linger.
    loading->Key("LoadingText", AnimChannel::ColorA, 0.0f, 1.0f)
        .Key("ReTryLoadingText", AnimChannel::ColorA, 0.0f, 0.0f)
        .Key("PullHint", AnimChannel::ColorA, 0.0f, 0.0f);
    for (int i = 0; i < 3; ++i) {
      const std::string dot = "Dots/Dot" + std::to_string(i + 1);
      // Each dot pulses 0.2 s after the one before: the first peaks at 0.3, the second at 0.5, the
      // third at 0.7. The third is dim again at 1.0, inside the 1.2 s clip, so the loop restarts
      // with every dot at rest.
      const float t = 0.2f * static_cast<float>(i);
      loading->Key(dot, AnimChannel::ColorA, 0.0f, 0.25f)
          .Key(dot, AnimChannel::ColorA, t + 0.1f, 0.25f)
          .Key(dot, AnimChannel::ColorA, t + 0.3f, 1.0f)
          .Key(dot, AnimChannel::ColorA, t + 0.6f, 0.25f)
          .Key(dot, AnimChannel::ScaleX, t + 0.1f, 1.0f)
          .Key(dot, AnimChannel::ScaleX, t + 0.3f, 1.3f)
          .Key(dot, AnimChannel::ScaleX, t + 0.6f, 1.0f)
          .Key(dot, AnimChannel::ScaleY, t + 0.1f, 1.0f)
          .Key(dot, AnimChannel::ScaleY, t + 0.3f, 1.3f)
          .Key(dot, AnimChannel::ScaleY, t + 0.6f, 1.0f);
    }
    auto retry = std::make_shared<AnimationClip>();
    retry->name = "ReTryLoadingAni";
    retry->length = 1.4f;
    retry->loop = true;
    // The last text key lies exactly at the clip's length and repeats the first value, 1.0, so the
    // breathing loops without a jump.
    retry->Key("LoadingText", AnimChannel::ColorA, 0.0f, 0.0f)
        .Key("ReTryLoadingText", AnimChannel::ColorA, 0.0f, 1.0f)
        .Key("ReTryLoadingText", AnimChannel::ColorA, 0.7f, 0.45f)
        .Key("ReTryLoadingText", AnimChannel::ColorA, 1.4f, 1.0f)
        .Key("PullHint", AnimChannel::ColorA, 0.0f, 0.0f);
    auto idle = std::make_shared<AnimationClip>();
    idle->name = "ReTryLoadingAni_Idle";
    idle->length = 1.0f;
    // One key per channel at time 0 makes this a fixed pose, so no loop is set here.
    idle->Key("LoadingText", AnimChannel::ColorA, 0.0f, 0.0f)
        .Key("ReTryLoadingText", AnimChannel::ColorA, 0.0f, 1.0f)
        .Key("PullHint", AnimChannel::ColorA, 0.0f, 1.0f);
    for (int i = 0; i < 3; ++i) {
      const std::string dot = "Dots/Dot" + std::to_string(i + 1);
      // Only the dots' alpha is keyed here, not their scale: at alpha 0 a size left over from the
      // loading clip cannot be seen, and the loading clip keys the scale itself.
      retry->Key(dot, AnimChannel::ColorA, 0.0f, 0.0f);
      idle->Key(dot, AnimChannel::ColorA, 0.0f, 0.0f);
    }
    auto c = std::make_shared<AnimatorController>();
    c->name = "RankingLoading";
    c->states = {{"LoadingAni", loading, 1.0f, {}},
                 {"ReTryLoadingAni", retry, 1.0f, {}},
                 {"ReTryLoadingAni_Idle", idle, 1.0f, {}}};
    // Must be one of the state names above. The overlay therefore starts as loading, which agrees
    // with the alphas BuildLoadingOverlay sets by hand.
    c->defaultState = "LoadingAni";
    return c;
  }();
  return controller;
}

// In the gap a pull opens above the rows: whether letting go now fetches again.
class PullHint final : public Behaviour {
  QH_TYPE(PullHint)
 public:
  Ref<ScrollRect> list;
  Ref<Text> label;
  // Works from the scroll rect's state anew on each call and keeps nothing between calls, so the
  // hint cannot disagree with the list.
  void OnGUI() override {
    // BuildRankingPanel sets the label first and the list only once the scroll rect exists, so
    // either may still be unset.
    if (!list || !label) return;
    // Compared with the board view's own kPullThreshold, so that the wording changes at the same
    // point as the view's limit. A copy of the number here could drift from it.
    const float position = list->verticalNormalizedPosition();
    label->text = position > LeaderBoardView::kPullThreshold ? "Release to refresh" : "Pull down to refresh";
    // Hidden through alpha rather than by deactivating the object, so this behaviour keeps running
    // and can show the label again. A pull of exactly 4 still counts as rest.
    label->color.a = list->pull() > 4.0f ? 1.0f : 0.0f;
  }
};

// Takes the text out of pointer hits, so that a tap or drag starting on it is left to the button
// or list around it. Returns the same pointer, so it can wrap a call that creates the text.
Text* NoHit(Text* text) {
  text->raycastTarget = false;
  return text;
}

// Fills in the view's overlay fields, so the view must exist first. The dots and texts are all
// kept out of pointer hits: the overlay asks for a pull on the list, and a drag that starts on its
// text must not be caught there.
void BuildLoadingOverlay(GameObject* list, LeaderBoardView* view) {
  GameObject* overlay = Fill(list, "LoadingUI");
  GameObject* dots = Rect(overlay, "Dots", {0.5f, 0.5f}, {0.0f, 70.0f}, {120.0f, 30.0f});
  for (int i = 0; i < 3; ++i) {
    // Offsets of -36, 0 and 36 around the middle. A radius of 11 on a side of 22 makes each dot a
    // circle.
    GameObject* dot = Rect(dots, "Dot" + std::to_string(i + 1), {0.5f, 0.5f}, {-36.0f + 36.0f * i, 0.0f},
                           {22.0f, 22.0f});
    AddRounded(dot, kPrimary, 11.0f)->raycastTarget = false;
  }
  view->loadingText = NoHit(Label(overlay, "LoadingText", "Loading...", {0.5f, 0.5f}, {0.0f, 10.0f},
                                  {420.0f, 60.0f}, 34, kInk, true));
  // Lies in the same place as LoadingText, so only one of the two may be visible; the clips give
  // one alpha 0 whenever the other shows. Alpha 0 here keeps it hidden until the animator has
  // applied its first keys.
  view->ReTryLoadingText = NoHit(Label(overlay, "ReTryLoadingText", "", {0.5f, 0.5f}, {0.0f, 10.0f},
                                       {420.0f, 110.0f}, 28, kDanger, true));
  view->ReTryLoadingText->color.a = 0.0f;
  Text* hint = NoHit(Label(overlay, "PullHint", "Pull the list down to try again", {0.5f, 0.5f}, {0.0f, -80.0f},
                           {420.0f, 40.0f}, 22, kSecondary));
  hint->color.a = 0.0f;
  // The animator has to sit on the overlay itself, since the clips' paths start from there
  // ("Dots/Dot1", "LoadingText").
  auto* animator = overlay->AddComponent<Animator>();
  animator->controller = LoadingController();
  view->loadingUI = overlay;
  view->LoadingAnimator = animator;
}

}  // namespace

// The builder captures nothing and uses only its root and the constants, so a row is tied to no
// particular panel. Whatever a row needs to show later is reached through the ScoreCell2 fields
// filled here.
Prefab ScoreCellTemplate() {
  return Prefab("ScoreCell", [](GameObject& root) {
    auto* rect = root.AddComponent<RectTransform>();
    // Stretched across the parent's top edge. The width is the parent's less 16: in the 460 wide
    // list a row is 444 wide, with 8 free on each side.
    rect->anchorMin = {0.0f, 1.0f};
    rect->anchorMax = {1.0f, 1.0f};
    rect->pivot = {0.5f, 1.0f};
    rect->sizeDelta = {-16.0f, kRowHeight};
    // The paper takes no pointer hits, so a drag that begins on a row goes through to the
    // viewport's clear image.
    AddRounded(&root, kRowPaper, 20.0f)->raycastTarget = false;
    auto* cell = root.AddComponent<ScoreCell2>();
    cell->rankingLevelText = NoHit(AddText(Rect(&root, "RankingLevelText", {0.0f, 0.5f}, {8.0f, 0.0f}, {76.0f, 60.0f}),
                                           "", 30, Colors::White, TextAnchor::MiddleCenter, true));
    // The white rank number would hardly show on the nearly white paper without this dark outline.
    AddOutline(cell->rankingLevelText.get(), Color{0.16f, 0.10f, 0.05f, 0.7f}, 1.5f);
    GameObject* flag = Rect(&root, "CountryImg", {0.0f, 0.5f}, {90.0f, 0.0f}, {60.0f, 40.0f});
    cell->countryImg = AddImage(flag, Colors::White);
    cell->countryImg->raycastTarget = false;
    // Flags differ in proportion; this fits each one inside the 60 by 40 box instead of stretching
    // it.
    cell->countryImg->preserveAspect = true;
    cell->nameText = NoHit(AddText(Rect(&root, "NameText", {0.0f, 0.5f}, {164.0f, 0.0f}, {170.0f, 60.0f}), "", 26,
                                   kInk, TextAnchor::MiddleLeft, true));
    // A long name stays on one line, since the row's height is fixed and has no space for a
    // second.
    cell->nameText->wrap = false;
    cell->scoreText = NoHit(AddText(Rect(&root, "ScoreText", {1.0f, 0.5f}, {-18.0f, 0.0f}, {110.0f, 60.0f}), "", 28,
                                    Color{0.55f, 0.30f, 0.02f, 1.0f}, TextAnchor::MiddleRight, true));
    // A verified score: the game reproduced it from its replay.
    GameObject* mark = Rect(&root, "VerifiedMark", {1.0f, 0.5f}, {-130.0f, 0.0f}, {28.0f, 40.0f});
    NoHit(AddText(mark, "\u2713", 26, Color{0.16f, 0.55f, 0.22f, 1.0f}, TextAnchor::MiddleCenter, true));
    // Off in a new row, so a score carries no tick until something switches it on through
    // verifiedMark.
    mark->SetActive(false);
    cell->verifiedMark = mark;
  });
}

// "All time", "This week" and the player's flag, over the list.
void BuildTabs(GameObject* card, LeaderBoardView* view) {
  // Appends to tabImages in table order, so the index is 0 for all time, 1 for this week and 2 for
  // the country. The code after the loop takes the last entry as the country's tab, so that row
  // must stay last.
  GameObject* bar = Rect(card, "RankingTabs", {0.5f, 1.0f}, {0.0f, -118.0f}, {kListWidth, kTabHeight});
  struct TabSpec {
    const char* name;
    const char* caption;
    // The method is named as text and called on the view, so renaming it there means changing it
    // here too.
    const char* method;
    float x, width;
  };
  // The offsets are the tabs' middles, measured from the bar's middle. The tabs span -230 to -70,
  // -60 to 110 and 120 to 230, which fills the 460 wide bar with gaps of 10; a new width needs new
  // offsets.
  const TabSpec tabs[] = {{"AllTimeTab", "All time", "ShowAllTime", -150.0f, 160.0f},
                          {"ThisWeekTab", "This week", "ShowThisWeek", 25.0f, 170.0f},
                          {"OwnCountryTab", "", "ShowOwnCountry", 175.0f, 110.0f}};
  for (const TabSpec& t : tabs) {
    Button* tab = MakeButton(bar, t.name, t.caption, {0.5f, 0.5f}, {t.x, 0.0f}, {t.width, kTabHeight}, Colors::White,
                             view, t.method, 24);
    view->tabImages.emplace_back(tab->gameObject().GetComponent<UIImage>());
  }
  GameObject* own = &view->tabImages.back()->gameObject();
  view->ownCountryFlag = AddImage(Rect(own, "OwnFlag", {0.5f, 0.5f}, {0.0f, 0.0f}, {54.0f, 36.0f}), Colors::White);
  // Lies on top of the tab's button, so it must let the tap through.
  view->ownCountryFlag->raycastTarget = false;
  view->ownCountryFlag->preserveAspect = true;
  view->ownCountryTab = &view->tabImages.back()->gameObject();
  view->tabOnColor = kPrimary;
  view->tabOffColor = kSecondary;
}

// Below the list: the player's place on the board shown; a tap scrolls to their row.
void BuildPinnedRow(GameObject* card, LeaderBoardView* view) {
  // The row's rounded background keeps its pointer hits, unlike the texts and the flag on it,
  // because it is the surface the button is tapped on.
  GameObject* row = Rect(card, "PinnedRow", {0.5f, 0.0f}, {0.0f, 24.0f}, {kListWidth, kPinnedHeight});
  // The own row's tint, as in the list.
  AddRounded(row, Color{0.6f, 0.9f, 1.0f, 1.0f}, 22.0f);
  row->AddComponent<Button>()->onClick.AddPersistent(view, "ScrollToOwnRow");
  view->pinnedRankText = NoHit(AddText(Rect(row, "PinnedRank", {0.0f, 0.5f}, {18.0f, 0.0f}, {220.0f, 56.0f}),
                                       "", 28, kInk, TextAnchor::MiddleLeft, true));
  view->pinnedFlag = AddImage(Rect(row, "PinnedFlag", {0.5f, 0.5f}, {60.0f, 0.0f}, {54.0f, 36.0f}), Colors::White);
  view->pinnedFlag->raycastTarget = false;
  view->pinnedFlag->preserveAspect = true;
  view->pinnedScoreText = NoHit(AddText(Rect(row, "PinnedScore", {1.0f, 0.5f}, {-18.0f, 0.0f}, {110.0f, 56.0f}),
                                        "", 28, Color{0.55f, 0.30f, 0.02f, 1.0f}, TextAnchor::MiddleRight, true));
}

// Builds the board from the inside out: scroll rect first, then the view that refers to it, then
// the overlay, tabs and pinned row, which all write into the view's fields. The menu is needed
// only for the close button.
GameObject* BuildRankingPanel(GameObject* canvas, StartScript* menu) {
  const Panel p = MakePanel(canvas, "RankingUI", {500.0f, 840.0f}, -14.0f);
  Label(p.card, "RankingTitle", "Leaderboard", {0.5f, 1.0f}, {0.0f, -26.0f}, {440.0f, 60.0f}, 44, kPrimary, true);
  Label(p.card, "RankingHint", "Pull the list down to refresh", {0.5f, 1.0f}, {0.0f, -84.0f}, {440.0f, 30.0f}, 20,
        kSecondary);

  GameObject* list = Rect(p.card, "LeaderBoardRect", {0.5f, 0.0f}, {0.0f, 24.0f + kPinnedHeight + 10.0f},
                          {kListWidth, kListHeight});
  AddRounded(list, kWell, 22.0f);
  GameObject* viewport = Fill(list, "Viewport");
  AddImage(viewport, Color{1.0f, 1.0f, 1.0f, 0.0f});  // catches the drags between rows
  // Cuts the rows off at the viewport's edge without drawing the mask's own image.
  viewport->AddComponent<Mask>()->showMaskGraphic = false;
  // Behind the rows, at the list's top.
  GameObject* hint = Rect(viewport, "PullHint", {0.5f, 1.0f}, {0.0f, -14.0f}, {420.0f, 40.0f});
  // Added before the content, so the rows, a later sibling, are drawn over it. Its list is set
  // further down, once the scroll rect exists.
  auto* pullHint = hint->AddComponent<PullHint>();
  pullHint->label = NoHit(AddText(hint, "", 24, kSecondary, TextAnchor::MiddleCenter, true));
  GameObject* content = viewport->AddChild("LeaderBoardView");
  auto* contentRect = content->AddComponent<RectTransform>();
  // Held by its top edge with no height of its own yet, so added rows make it grow downwards and
  // the first row stays at the top.
  contentRect->anchorMin = {0.0f, 1.0f};
  contentRect->anchorMax = {1.0f, 1.0f};
  contentRect->pivot = {0.5f, 1.0f};
  contentRect->sizeDelta = {0.0f, 0.0f};
  auto* layout = content->AddComponent<VerticalLayoutGroup>();
  // Three rows take 8 + 3 * 78 + 2 * 8 + 8 = 266. Six take 524 and still fit the list's 560; a
  // seventh makes 610 and has to be scrolled to.
  layout->paddingTop = 8.0f;
  layout->paddingBottom = 8.0f;
  layout->spacing = 8.0f;
  auto* scroll = list->AddComponent<ScrollRect>();
  scroll->content = contentRect;
  scroll->viewport = viewport->GetComponent<RectTransform>();

  pullHint->list = scroll;
  auto* view = content->AddComponent<LeaderBoardView>();
  view->socreCellPrefab = ScoreCellTemplate();
  view->LeaderBoardRect = scroll;
  BuildLoadingOverlay(list, view);
  // A child of the list, not of the scrolled content, so it stays in place and is not counted as a
  // row by the layout group. Hidden until switched on through emptyBoardUI.
  GameObject* empty = Rect(list, "NoScoresYet", {0.5f, 0.5f}, {0.0f, 20.0f}, {420.0f, 100.0f});
  NoHit(AddText(empty, "No scores yet\nBe the first on the board!", 30, kSecondary, TextAnchor::MiddleCenter, true));
  empty->SetActive(false);
  view->emptyBoardUI = empty;
  BuildTabs(p.card, view);
  BuildPinnedRow(p.card, view);

  AddCloseButton(p, "RankingCloseBtn", menu);
  return p.panel;
}

}  // namespace qh::content::start
