/*
 * Each frame reads the streak off the hand controller and drives one text's wording, colour, size
 * and opacity from it; a missing controller counts as a streak of 0.
 */
#include "game/streak_counter.h"

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "actors/hand_controller.h"
#include "engine/core/time.h"

// Streaks up to 2 stay at size 1, 12 gives 1.5, and 18 reaches the 1.8 cap.
float StreakCounter::ScaleFor(int streak) { return std::min(1.0f + 0.05f * static_cast<float>(std::max(streak - 2, 0)), 1.8f); }

void StreakCounter::Update() {
  const float dt = qh::Time::deltaTime();
  const HandController* hand = HandController::_insdence.get();
  const int streak = hand ? hand->extraScore : 0;
  const bool on = streak >= showFrom;
  if (on && streak != shown_) {
    shown_ = streak;
    pop_ = 0.0f;
    if (count) count->text = "x" + std::to_string(streak);
  }
  pop_ += dt;
  // In quickly, out a little slower, so the last count is seen as the streak ends.
  alpha_ = on ? std::min(1.0f, alpha_ + dt / 0.08f) : std::max(0.0f, alpha_ - dt / 0.45f);
  // The number outlives the streak until the fade is done, so size and colour hold meanwhile; the
  // max above lands on exactly 0.
  if (!on && alpha_ == 0.0f) shown_ = 0;

  // Gold toward a hot orange-red over the first twenty grabs.
  const float heat = std::clamp((static_cast<float>(shown_) - 2.0f) / 18.0f, 0.0f, 1.0f);
  // 1.25 times the size at the grab, back to 1 after 0.15 s.
  const float bump = pop_ < 0.15f ? 1.0f + 0.25f * (1.0f - pop_ / 0.15f) : 1.0f;
  if (count) {
    count->color = qh::Color{1.0f, 0.85f - 0.5f * heat, 0.25f - 0.15f * heat, alpha_};
    const float s = ScaleFor(shown_) * bump;
    count->gameObject().transform.localScale = glm::vec3(s, s, 1.0f);
  }
  if (caption) caption->color.a = alpha_;
}

void StreakCounter::Dump(nlohmann::json& out) const {
  out["streak"] = shown_;
  out["alpha"] = alpha_;
}
