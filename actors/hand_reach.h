#pragma once
// On a hand: while the finger holds a streak (held, at least one grab made, notes left)
// the hand waits over the stack between grabs instead of going home, so holding through
// a strike is never safe. Drives the hand animator's bools: "Held" while the streak
// holds, "LetGo" once the finger is up while the hand is still out over the stack (in
// the grab clip named heldGrabClip); the clips and transitions do the rest.
#include <string>

#include "engine/core/behaviour.h"

class HandReach : public qh::Behaviour {
  QH_TYPE(HandReach)
 public:
  std::string heldGrabClip;

  void Update() override;
  void Dump(nlohmann::json& out) const override;

 private:
  bool held_ = false;
};
