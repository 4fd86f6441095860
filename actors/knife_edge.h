#pragma once
// On a knife: once its blade has found a hand, the blade stops touching anything for the
// rest of that cut, so a cut that lands on a hand does not also strike sparks from the
// desk underneath (and cannot touch the hand twice).
#include <vector>

#include "engine/core/behaviour.h"

namespace qh {
class Collider;
}

class KnifeEdge : public qh::Behaviour {
  QH_TYPE(KnifeEdge)
 public:
  void Update() override;
  void OnCollisionEnter(const qh::Collision& collision) override;
  bool sheathed() const { return sheathed_; }
  void Dump(nlohmann::json& out) const override;

 private:
  void SetColliders(bool on);
  bool sheathed_ = false;
};
