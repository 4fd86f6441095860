#pragma once
// An old per-level tuning behaviour kept for scenes that still name the type. Nothing
// creates or reads it; the level table is where level values come from.
#include <cstdint>

#include "engine/core/behaviour.h"

class LevelInfo : public qh::Behaviour {
  QH_TYPE(LevelInfo)
 public:
  LevelInfo() = default;
  LevelInfo(std::int32_t Level, float knifeCutRangeTime, float knifeReadySpeed, std::int32_t knifePlayAniRan)
      : Level(Level),
        knifeCutRangeTime(knifeCutRangeTime),
        knifeReadySpeed(knifeReadySpeed),
        knifePlayAniRan(knifePlayAniRan) {}

  std::int32_t Level = 0;
  float knifeCutRangeTime = 0;
  float knifeReadySpeed = 0;
  std::int32_t knifePlayAniRan = 0;
};
