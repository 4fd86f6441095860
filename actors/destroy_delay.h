#pragma once
// Removes its object a fixed time after the object's first frame (effects, labels).
#include "engine/core/behaviour.h"
#include "engine/routine/routine.h"

class DestroyDelay : public qh::Behaviour {
  QH_TYPE(DestroyDelay)
 public:
  DestroyDelay() = default;
  explicit DestroyDelay(float delay) : DestroyDelayTime(delay) {}

  float DestroyDelayTime = 0.0f;

  void Start() override;
  void Dump(nlohmann::json& out) const override;

 private:
  qh::Routine DestroyGO();
};
