#pragma once
// One row of the level table: the knife's tuning and the money target of a level.
#include <cstdint>
#include <string>

class GameData {
 public:
  GameData() = default;

  std::string level;  // title, may carry rich-text markup
  float kCutIntervalMin = 0;
  float kCutIntervalMax = 0;
  float kReadySpeed = 0;
  std::int32_t kPlayAniRanMin = 0;  // stored, never read by the game
  std::int32_t kPlayAniRanMax = 0;  // stored, never read by the game
  std::int32_t passMoney = 0;
};
