#pragma once
// On a knife: one strike cuts a hand once. A strike lasts while the knife plays a cut
// state; the blade keeps touching everything, so a cut through a hand still strikes the
// desk underneath, but a blade that leaves the hand and meets it again in the same strike
// does not run the cut rule a second time. The next strike is a new contact.
#include "engine/core/behaviour.h"

class KnifeEdge : public qh::Behaviour {
  QH_TYPE(KnifeEdge)
 public:
  void Update() override;
  // True for the first hand contact of a strike, false for the rest of it.
  bool ClaimCut();
  bool cutClaimed() const { return claimed_; }
  void Dump(nlohmann::json& out) const override;

 private:
  bool InCut() const;
  bool claimed_ = false;
};
