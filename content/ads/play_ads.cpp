// Where ads appear in a play scene. Nothing here decides to show an ad: each one is bound
// to a control or a board, as the scene's own wiring.
//  - The revival panel's "WatchVideoBtn" shows the rewarded video.
//  - "Play again" on either result board shows an interstitial, then starts the new game.
//  - A banner is shown while a result board is up and hidden when it closes.
#include <string_view>

#include "ads/ad_manager.h"
#include "ads/admob_ads.h"
#include "content/ads/house_ads.h"
#include "content/scenes/play_scene.h"
#include "engine/core/application.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_event.h"
#include "game/game_manager.h"

namespace qh::content {
namespace {

// Raises its events when its board shows and when it goes (a binding, like a button's).
class BoardShown final : public Behaviour {
  QH_TYPE(BoardShown)
 public:
  UIEvent<> onShown, onHidden;
  void OnEnable() override { onShown.Invoke(); }
  void OnDisable() override { onHidden.Invoke(); }
};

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
  // Headless frames have a fixed step: a slow first show costs nothing there.
  if (!Application::HasArgument("headless")) PrepareHouseAdArt();
  auto* facade = gm.gameObject().AddComponent<ADManager>();
  auto* wrapper = scene.CreateRoot("AdmobAds")->AddComponent<AdmobAds>();
  wrapper->_TestTips = gm.TestTipsText;

  if (Button* watch = ButtonNamed(gm.RevivalPanal, "WatchVideoBtn")) watch->onClick.AddPersistent(facade, "showRewardedVideoAd");
  for (const auto& [board, again] : {std::pair{gm.SettleAccountsLBUI, "LBReStartBtn"}, {gm.SettleAccountsNotLBUI, "NotLBReStartBtn"}}) {
    if (Button* b = ButtonNamed(board, again)) {
      auto& calls = b->onClick.persistent;
      calls.insert(calls.begin(), {Ref<Behaviour>(facade), "showInterstitalAd"});
    }
    if (!board) continue;
    // Added while the board is hidden: it raises nothing until the board first shows.
    auto* shown = board->AddComponent<BoardShown>();
    shown->onShown.AddPersistent(facade, "showBannerAd");
    shown->onHidden.AddPersistent(wrapper, "hideBanner");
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
