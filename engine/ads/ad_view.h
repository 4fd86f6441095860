#pragma once
// Inside the ads layer: what an ad puts on screen, on a canvas of its own above every
// scene's (kept across scene loads). Main thread only.
#include <functional>
#include <memory>

#include "engine/ads/ad_creative.h"
#include "engine/ads/ad_slot.h"
#include "engine/core/object.h"

namespace qh {
class GameObject;
class Text;
}  // namespace qh

namespace qh::ads::detail {

// The engine's own plain picture, until the game sets its creatives.
std::unique_ptr<AdCreative> PlainCreative(AdFormat format);

// A full-screen ad: the picture, a badge, the countdown of a video and a close control.
class FullScreenView {
 public:
  struct Spec {
    bool rewarded = false;
    double length = 0.0;      // a video's length; 0 for an interstitial
    double closeAfter = 0.0;  // the close control shows this long after the start
    std::function<void()> onClose;
    std::function<void()> onClickThrough;  // a press on the picture (interstitial)
  };
  FullScreenView(const std::shared_ptr<AdSlot>& slot, Spec spec, std::unique_ptr<AdCreative> creative, double now);
  // Moves the picture and the countdown; true once a video has played to its end.
  bool Step(double now);
  void TakeDown();
  const std::weak_ptr<AdSlot>& slot() const { return slot_; }

 private:
  std::weak_ptr<AdSlot> slot_;
  Spec spec_;
  std::unique_ptr<AdCreative> creative_;
  double start_;
  Ref<GameObject> root_, close_;
  Ref<Text> countdown_;
};

// A banner: a strip at the top or bottom edge, inside the safe area.
class BannerStrip {
 public:
  BannerStrip(const AdSlot* slot, AdPosition position, float safeAreaBottom, std::unique_ptr<AdCreative> creative);
  ~BannerStrip();
  void SetVisible(bool on);
  void Step(double now);
  const AdSlot* slot() const { return slot_; }

 private:
  const AdSlot* slot_;
  std::unique_ptr<AdCreative> creative_;
  double start_ = -1.0;
  Ref<GameObject> root_;
};

// Pixels of the standard banner on the 540-wide reference canvas (320x50 scaled).
inline constexpr float kBannerHeight = 84.0f;

}  // namespace qh::ads::detail
