/*
 * Fills a bar with the share of the level's target money earned so far, holding it full for a
 * while after a level rise and otherwise easing it toward that share.
 */
#include "game/level_progress_bar.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/det_math.h"
#include "engine/core/time.h"
#include "game/game_manager.h"

void LevelProgressBar::Update() {
  const GameManager* gm = GameManager::_instance.get();
  if (!gm) return;
  const float dt = qh::Time::deltaTime();
  if (level_ >= 0 && gm->currentLevel > level_) {
    holding_ = holdFull;  // the old level's target was met
  } else if (gm->currentLevel < level_) {
    holding_ = 0.0f;  // a new game
    shown_ = 0.0f;
  }
  level_ = gm->currentLevel;

  const GameData* row = gm->Row(gm->currentLevel);
  // Money 30 of 120 gives 0.25; a missing row or a target of 0 or less gives 0 without dividing.
  target_ = row && row->passMoney > 0
                ? std::clamp(static_cast<float>(gm->currentMoney) / static_cast<float>(row->passMoney), 0.0f, 1.0f)
                : 0.0f;
  if (holding_ > 0.0f) {
    holding_ -= dt;
    shown_ = 1.0f;
  } else {
    // The exponential keeps the easing speed independent of frame rate: at 60 frames a second a
    // step closes about 18% of the gap.
    shown_ += (target_ - shown_) * (1.0f - qh::dmath::exp(-12.0f * dt));
    if (std::abs(target_ - shown_) < 0.001f) shown_ = target_;
  }
  if (fill) fill->fillAmount = shown_;
}

void LevelProgressBar::Dump(nlohmann::json& out) const {
  out["target"] = target_;
  out["shown"] = shown_;
}
