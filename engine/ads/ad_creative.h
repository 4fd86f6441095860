#pragma once
// The picture of an ad: the game supplies its own house ads (a reel of its art, a card,
// a strip); the network frames them with its countdown and close control.
#include <functional>
#include <memory>

#include "engine/ads/ad_types.h"

namespace qh {
class GameObject;
}

namespace qh::ads {

class AdCreative {
 public:
  virtual ~AdCreative() = default;
  // Builds the picture under root, a rectangle filling the ad's area (the whole screen,
  // or the banner strip).
  virtual void Build(GameObject& root) = 0;
  // Poses it at t seconds into an ad that lasts length seconds (0: no set length).
  virtual void Animate(double /*t*/, double /*length*/) {}
};

using CreativeFactory = std::function<std::unique_ptr<AdCreative>(AdFormat format)>;

}  // namespace qh::ads
