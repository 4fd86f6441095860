// Where ads appear in a play scene. Nothing here decides to show an ad: each one is bound
// to a control or a board, as the scene's own wiring.
//  - The revival panel's "WatchVideoBtn" shows the rewarded video.
//  - "Play again" on either result board shows an interstitial when one is due (the pacing
//    in ads/interstitial_pacing.h), then starts the new game.
//  - A banner is shown while a result board is up, except while the board holds the
//    registration or rename panel (the banner would sit over the name field and keys).
//  - The ad-failure tip is a small line under the money pill, clear of stack and score.
#include <string_view>

#include "ads/ad_manager.h"
#include "ads/admob_ads.h"
#include "ads/interstitial_pacing.h"
#include "content/ads/house_ads.h"
#include "content/scenes/play_scene.h"
#include "content/scenes/ui_kit.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_event.h"
#include "game/game_manager.h"

namespace qh::content {
namespace {

// Counts the seconds a game is played (not its level changes, pauses or boards) and
// asks the pacing, when "Play again" is pressed, whether an interstitial is due.
class GamePacer final : public Behaviour {
  QH_TYPE(GamePacer)
 public:
  Ref<GameManager> game;
  Ref<ADManager> facade;
  Ref<AdmobAds> wrapper;

  void Update() override {
    if (game && game->gameState) seconds_ += Time::deltaTime();
  }
  void GameEnded() {
    InterstitialPacing::ThisRun().GameEnded(seconds_);
    seconds_ = 0.0;
  }
  void PlayAgain() {
    const bool loaded = wrapper && wrapper->interstitial && wrapper->interstitial->IsLoaded();
    if (loaded && InterstitialPacing::ThisRun().TakeTurn() && facade) facade->showInterstitalAd();
  }
  QH_METHODS(GamePacer, QH_METHOD(PlayAgain))

 private:
  double seconds_ = 0.0;
};

// On a result board: ends the pacer's game when the board shows, and keeps the banner up
// while the board shows without a name panel over it.
class BoardAds final : public Behaviour {
  QH_TYPE(BoardAds)
 public:
  Ref<GamePacer> pacer;
  Ref<ADManager> facade;
  Ref<AdmobAds> wrapper;
  Ref<GameObject> registration, rename;

  void OnEnable() override {
    if (pacer) pacer->GameEnded();
    Sync();
  }
  void Update() override { Sync(); }
  void OnDisable() override { SetBanner(false); }

 private:
  static bool Up(const Ref<GameObject>& go) { return go && go->activeInHierarchy(); }
  void Sync() { SetBanner(!Up(registration) && !Up(rename)); }
  void SetBanner(bool up) {
    if (up == bannerUp_) return;
    bannerUp_ = up;
    if (up && facade)
      facade->showBannerAd();
    else if (!up && wrapper)
      wrapper->hideBanner();
  }
  bool bannerUp_ = false;
};

// The ad-failure tip: one small line under the money pill, as wide as the pill.
Text* AdTipLine(const GameManager& gm) {
  if (!gm.TestTipsText) return nullptr;
  GameObject* canvas = gm.TestTipsText->gameObject().parent();
  if (!canvas) return nullptr;
  Text* tip = ui::Label(canvas, "AdTipsText", "", {0.0f, 1.0f}, {18.0f, -72.0f}, {172.0f, 26.0f}, 17,
                        Colors::White, true);
  tip->alignment = TextAnchor::MiddleLeft;
  tip->wrap = false;  // a longer tip runs on to the right rather than onto two lines
  ui::AddOutline(tip, ui::kInk, 1.5f);
  tip->gameObject().SetActive(false);
  return tip;
}

Button* ButtonNamed(const Ref<GameObject>& panel, std::string_view name) {
  if (!panel) return nullptr;
  struct Walk {
    static Button* In(GameObject& o, std::string_view name) {
      if (o.name == name)
        if (auto* b = o.GetComponent<Button>()) return b;
      for (const auto& c : o.children())
        if (Button* b = In(*c, name)) return b;
      return nullptr;
    }
  };
  Button* b = Walk::In(*panel, name);
  if (!b) Debug::LogError("play scene: no button '" + std::string(name) + "' for the ads");
  return b;
}

void AddAds(Scene& scene, GameManager& gm) {
  auto* facade = gm.gameObject().AddComponent<ADManager>();
  auto* wrapper = scene.CreateRoot("AdmobAds")->AddComponent<AdmobAds>();
  auto* pacer = gm.gameObject().AddComponent<GamePacer>();
  pacer->game = &gm;
  pacer->facade = facade;
  pacer->wrapper = wrapper;
  wrapper->_TestTips = AdTipLine(gm);

  if (Button* watch = ButtonNamed(gm.RevivalPanal, "WatchVideoBtn")) watch->onClick.AddPersistent(facade, "showRewardedVideoAd");
  for (const auto& [board, again] : {std::pair{gm.SettleAccountsLBUI, "LBReStartBtn"}, {gm.SettleAccountsNotLBUI, "NotLBReStartBtn"}}) {
    if (Button* b = ButtonNamed(board, again)) {
      auto& calls = b->onClick.persistent;
      calls.insert(calls.begin(), {Ref<Behaviour>(pacer), "PlayAgain"});
    }
    if (!board) continue;
    // Added while the board is hidden: it does nothing until the board first shows.
    auto* ads = board->AddComponent<BoardAds>();
    ads->pacer = pacer;
    ads->facade = facade;
    ads->wrapper = wrapper;
    ads->registration = gm.UserRegistrationUI;
    ads->rename = gm.RenameUI;
  }
}

}  // namespace

void RegisterPlaySceneAds() {
  static bool done = false;
  if (done) return;
  done = true;
  AddPlaySceneExtra(AddAds);
}

}  // namespace qh::content
