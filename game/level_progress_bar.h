#pragma once
// A thin bar under the level title: the money of the level toward the level's target.
// It eases toward the money as grabs come in; when the level changes it stays full
// for the cleared moment, then empties into the new level's target.
#include <cstdint>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/ui/image.h"

class LevelProgressBar : public qh::Behaviour {
  QH_TYPE(LevelProgressBar)
 public:
  qh::Ref<qh::UIImage> fill;  // a horizontally filled image
  float holdFull = 1.3f;      // seconds the bar stays full after a level is cleared

  void Update() override;
  void Dump(nlohmann::json& out) const override;

  // The share of the target the money stands at, 0..1 (0 without a target).
  float target() const { return target_; }

 private:
  float target_ = 0.0f;
  float shown_ = 0.0f;
  float holding_ = 0.0f;
  std::int32_t level_ = -1;
};
