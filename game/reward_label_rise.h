#pragma once
// "+N" above the stack. A streak makes a label every few frames and each lives 1 s, so up
// to nine exist at once: they line up in a column by age instead of piling on one spot,
// the newest at the bottom and full size, the next two smaller and fainter above it, and
// any older one fades out at once and stays below them. At most three read at a time.
#include "engine/core/behaviour.h"

class RewardLabelRise final : public qh::Behaviour {
  QH_TYPE(RewardLabelRise)
 public:
  static constexpr int kLegible = 3;      // newest labels that stay readable
  static constexpr float kSlot = 33.0f;   // pixels between a label and the next older one

  void Start() override;
  void Update() override;
  void Dump(nlohmann::json& out) const override;

  // How many newer labels share the parent: 0 for the newest.
  int rank() const { return rank_; }

 private:
  int NewerSiblings() const;

  float age_ = 0.0f;
  int rank_ = 0;
  float y_ = 0.0f;       // where the label is, eased toward its slot
  float side_ = 0.0f;    // a small sideways step, alternating label by label
  float fade_ = 1.0f;    // the rank's share of the alpha, falling only
};
