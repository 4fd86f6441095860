#pragma once
// "+N" above the stack: pops, rises and fades. A fast streak makes a label every few
// frames, so the older ones shrink and are gone within 0.7 s and the newest reads on top.
#include "engine/core/behaviour.h"

class RewardLabelRise final : public qh::Behaviour {
  QH_TYPE(RewardLabelRise)
 public:
  void Update() override;

 private:
  float age_ = 0.0f;
};
