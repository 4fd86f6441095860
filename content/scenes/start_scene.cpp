// "01_Start", the game's front door: money and best score, the two play modes, the
// ranking, the shop and a settings corner.
#include <memory>
#include <string>

#include "content/music_clips.h"
#include "content/play_resources.h"
#include "content/scenes/scenes.h"
#include "content/scenes/start_panels.h"
#include "content/scenes/ui_kit.h"
#include "content/start_resources.h"
#include "engine/assets/resources.h"
#include "engine/core/application.h"
#include "engine/core/behaviour.h"
#include "engine/core/scene.h"
#include "engine/prefs/player_prefs.h"
#include "engine/render/camera.h"
#include "engine/render/ui_style.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "menu/menu_settings.h"
#include "menu/start_scene_data.h"
#include "menu/start_script.h"
#include "profile/prefs_keys.h"

namespace qh::content {
namespace {

using namespace ui;

// The menu's big picture is the hand the player will play with, so a purchase shows here
// as soon as the shop closes.
class MenuHandPicture final : public Behaviour {
  QH_TYPE(MenuHandPicture)
 public:
  Ref<UIImage> picture;
  // Compares the stored name with the last one seen on every GUI pass, so a change of hand is
  // picked up without the shop having to notify the menu. The sprite is looked up only when the
  // name differs.
  void OnGUI() override {
    if (!picture) return;
    std::string hand = PlayerPrefs::GetString(PrefsKeys::handPrefab, PrefsKeys::kHandPrefabShopDefault);
    if (hand == shown_) return;
    // Keeps the name as stored, before the fallback below. Keeping the fallback name instead would
    // make an unknown name differ on every pass and load the sprite again each time.
    shown_ = hand;
    if (!Resources::Exists<Sprite>(HandIconPath(hand))) hand = std::string(PrefsKeys::kHandPrefabShopDefault);
    picture->sprite = Resources::Load<Sprite>(HandIconPath(hand));
  }

 private:
  std::string shown_;
};

// Builds the sprite on the first call and holds it in a static, so the texture loaded then serves
// every later build of the menu.
std::shared_ptr<Sprite> BackdropSprite() {
  static std::shared_ptr<Sprite> sprite = [] {
    auto s = std::make_shared<Sprite>();
    s->name = "UI/MenuDesk";
    s->texture = Resources::Load<Texture>("DeskTex/0");
    return s;
  }();
  return sprite;
}

// Adds the canvas's children from back to front: desk, veil, then the controls, with the glow
// before the hand it sits behind. Along the way it fills the StartScript fields for the money
// text, the best score text and the storage notice, so menu must already exist.
void BuildMenu(GameObject* canvas, StartScript* menu, MenuSettings* settings) {
  // The desk of the first level under a warm dark veil: the game's own table.
  AddImage(Bleed(Fill(canvas, "MenuDesk")), Colors::White, BackdropSprite())->raycastTarget = false;
  AddImage(Bleed(Fill(canvas, "MenuVeil")), Color{0.10f, 0.06f, 0.04f, 0.62f})->raycastTarget = false;

  // The anchor is the pivot too: {0, 1} with offset {16, -18} puts the pill's top-left corner 16
  // pixels in from the left and 18 below the top.
  GameObject* moneyPill = Rect(canvas, "MoneyPill", {0.0f, 1.0f}, {16.0f, -18.0f}, {200.0f, 60.0f});
  AddRounded(moneyPill, Color{0.0f, 0.0f, 0.0f, 0.45f}, 30.0f)->raycastTarget = false;
  AddImage(Rect(moneyPill, "Coin", {0.0f, 0.5f}, {8.0f, 0.0f}, {44.0f, 44.0f}), Colors::White, CoinSprite())
      ->raycastTarget = false;
  // The coin ends at 8 + 44 = 52, so the text starts 10 pixels after it and ends at 192, inside
  // the pill's 200. The "0" stands until the script's field is used to change it.
  menu->userTotalMoneyText = AddText(Rect(moneyPill, "UserTotalMoneyText", {0.0f, 0.5f}, {62.0f, 0.0f}, {130.0f, 52.0f}),
                                     "0", 32, Colors::White, TextAnchor::MiddleLeft, true);

  // This button calls MenuSettings, while the others in this function call StartScript. The
  // caption is empty because the gear picture added below is its face.
  Button* gear = MakeButton(canvas, "SettingsBtn", "", {1.0f, 1.0f}, {-16.0f, -18.0f}, {64.0f, 64.0f},
                            Color{0.0f, 0.0f, 0.0f, 0.45f}, settings, "ShowSettingsUI");
  AddImage(Rect(&gear->gameObject(), "Gear", {0.5f, 0.5f}, {0.0f, 0.0f}, {44.0f, 44.0f}), Colors::White,
           MenuIcon("Gear"))->raycastTarget = false;

  Text* title = Label(canvas, "Title", "Quick Hands", {0.5f, 1.0f}, {0.0f, -100.0f}, {520.0f, 100.0f}, 80, kPrimary,
                      true);
  AddOutline(title, Color{0.25f, 0.10f, 0.02f, 0.9f}, 3.0f);
  Label(canvas, "Subtitle", "Grab the money. Keep your fingers.", {0.5f, 1.0f}, {0.0f, -196.0f}, {520.0f, 40.0f},
        26, Color{0.96f, 0.90f, 0.82f, 1.0f});

  GameObject* best = Rect(canvas, "BestScore", {0.5f, 1.0f}, {0.0f, -254.0f}, {300.0f, 64.0f});
  AddRounded(best, Color{0.0f, 0.0f, 0.0f, 0.45f}, 32.0f)->raycastTarget = false;
  AddImage(Rect(best, "Trophy", {0.0f, 0.5f}, {14.0f, 0.0f}, {40.0f, 40.0f}), kGold, MenuIcon("Trophy"))
      ->raycastTarget = false;
  AddText(Rect(best, "BestLabel", {0.0f, 0.5f}, {62.0f, 0.0f}, {90.0f, 52.0f}), "Best", 26,
          Color{0.96f, 0.90f, 0.82f, 1.0f}, TextAnchor::MiddleLeft);
  // Anchored and aligned to the right end, so a longer number grows leftwards, towards the label.
  menu->highestScoreText = AddText(Rect(best, "HighestScoreText", {1.0f, 0.5f}, {-20.0f, 0.0f}, {140.0f, 52.0f}), "0",
                                   34, Colors::White, TextAnchor::MiddleRight, true);

  // A warm pool of light behind the hand.
  AddRounded(Rect(canvas, "HandGlow", {0.5f, 1.0f}, {0.0f, -330.0f}, {270.0f, 270.0f}), Color{1.0f, 0.80f, 0.50f, 0.16f},
             135.0f)->raycastTarget = false;
  // The image starts without a sprite. MenuHandPicture supplies it in OnGUI, where its empty
  // shown_ differs from any stored hand name.
  GameObject* hero = Rect(canvas, "HandPicture", {0.5f, 1.0f}, {0.0f, -326.0f}, {270.0f, 260.0f});
  auto* heroImage = AddImage(hero, Colors::White);
  heroImage->preserveAspect = true;
  heroImage->raycastTarget = false;
  canvas->AddComponent<MenuHandPicture>()->picture = heroImage;

  // These rectangles are measured up from the bottom edge: Play covers 254 to 354, Child mode 164
  // to 234, and the row below 58 to 132. Moving or resizing one means checking its neighbours.
  MakeButton(canvas, "PlayBtn", "Play", {0.5f, 0.0f}, {0.0f, 254.0f}, {380.0f, 100.0f}, kPrimary, menu, "AdultMode",
             48);
  MakeButton(canvas, "ChildModeBtn", "Child mode", {0.5f, 0.0f}, {0.0f, 164.0f}, {300.0f, 70.0f},
             Color{0.98f, 0.36f, 0.58f, 1.0f}, menu, "ChildMode", 30);
  // Ranking and Shop mirror each other about the centre: with a width of 220 and offsets of 118,
  // their inner edges lie at -8 and 8, a gap of 16.
  MakeButton(canvas, "RankingBtn", "Ranking", {0.5f, 0.0f}, {-118.0f, 58.0f}, {220.0f, 74.0f}, kSecondary, menu,
             "ShowRankingUI", 30);
  MakeButton(canvas, "ShopBtn", "Shop", {0.5f, 0.0f}, {118.0f, 58.0f}, {220.0f, 74.0f}, kSecondary, menu, "ShowShopUI",
             30);

  // Covers 12 to 50 from the bottom, just under the button row at 58. The wording depends on the
  // platform alone; the object goes to StartScript through storageNotice.
  GameObject* notice = Rect(canvas, "StorageNotice", {0.5f, 0.0f}, {0.0f, 12.0f}, {500.0f, 38.0f});
  AddRounded(notice, Color{0.0f, 0.0f, 0.0f, 0.6f}, 19.0f)->raycastTarget = false;
  AddText(Fill(notice, "StorageNoticeText"),
          Application::platformName() == "WebGL" ? "Progress can't be saved in this browser"
                                                  : "Progress can't be saved on this device",
          22, Colors::White);
  menu->storageNotice = notice;
}

}  // namespace

// Asks for the same pictures BuildMenu will show, reading the same preference with the same
// default as MenuHandPicture. A change to either picture's source has to be made in both places.
void BakeStartSceneAhead() {
  BakeFirstDeskAhead(false);  // the backdrop, BackdropSprite()'s
  // MenuHandPicture's, which falls back to the default for a name that is no hand.
  if (!BakeHandIconAhead(PlayerPrefs::GetString(PrefsKeys::handPrefab, PrefsKeys::kHandPrefabShopDefault)))
    BakeHandIconAhead(PrefsKeys::kHandPrefabShopDefault);
}

// Resources are registered first because the builders below load sprites by name. Both scripts are
// added to the canvas before BuildMenu, which stores pointers in one and makes buttons that call
// both.
void BuildStartScene(Scene& scene) {
  RegisterStartResources();
  auto* camera = scene.CreateRoot("Main Camera")->AddComponent<Camera>();
  camera->backgroundColor = Color{0.14f, 0.09f, 0.07f, 1.0f};
  scene.CreateRoot("StartSceneData")->AddComponent<StartSceneData>();

  GameObject* canvas = scene.CreateRoot("Canvas");
  canvas->AddComponent<Canvas>();
  canvas->AddComponent<RectTransform>()->Stretch();
  auto* menu = canvas->AddComponent<StartScript>();
  auto* settings = canvas->AddComponent<MenuSettings>();
  BuildMenu(canvas, menu, settings);
  // The panels are added to the canvas after the menu's own controls, so they come later among its
  // children and cover them when shown.
  menu->RankingUI = start::BuildRankingPanel(canvas, menu);
  menu->ShopUI = start::BuildShopPanel(canvas, menu);
  start::BuildSettingsPanel(canvas, menu, settings);
  AddSceneMusic(scene, "MenuLoop");
}

namespace start {

// ModalCard returns the card, so the panel is reached as its parent. Hiding that parent hides the
// backdrop and card together, and callers go on filling the card while it is inactive.
Panel MakePanel(GameObject* parent, std::string name, glm::vec2 cardSize, float cardY) {
  GameObject* card = ModalCard(parent, std::move(name), cardSize, cardY);
  auto* shadow = card->AddComponent<UIShadow>();
  shadow->effectColor = {0.0f, 0.0f, 0.0f, 0.4f};
  shadow->effectDistance = {0.0f, -8.0f};
  shadow->softness = 16.0f;
  card->parent()->SetActive(false);
  return Panel{card->parent(), card, cardSize, cardY};
}

// The control hangs from the panel, not the card, so its offset is worked out from the screen's
// centre and must include cardY. A 500 by 700 card with cardY 20 gives {232, 352}: 18 pixels
// inside both edges, so the 72-pixel button sticks out 18 beyond the corner. It does not follow if
// the card is resized later.
void AddCloseButton(const Panel& p, std::string name, StartScript* menu) {
  const glm::vec2 corner{0.5f * p.cardSize.x - 18.0f, 0.5f * p.cardSize.y + p.cardY - 18.0f};
  Button* close = MakeButton(p.panel, std::move(name), "", {0.5f, 0.5f}, corner, {72.0f, 72.0f}, kSecondary, menu,
                             "CloseBtn");
  AddImage(Rect(&close->gameObject(), "Cross", {0.5f, 0.5f}, {0.0f, 0.0f}, {48.0f, 48.0f}), Colors::White,
           MenuIcon("Cross"))->raycastTarget = false;
}

}  // namespace start
}  // namespace qh::content
