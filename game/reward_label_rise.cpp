#include "game/reward_label_rise.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/det_math.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace {

// Alpha and size by rank, newest first; past the last readable rank a label is a ghost.
constexpr float kRankAlpha[RewardLabelRise::kLegible] = {1.0f, 0.8f, 0.5f};
constexpr float kRankScale[RewardLabelRise::kLegible] = {1.0f, 0.8f, 0.66f};
constexpr float kGhostAlpha = 0.2f;

// Alternates the sideways step from one label to the next, so neighbours' edges part.
int nextSide = 0;

}  // namespace

void RewardLabelRise::Start() {
  side_ = (nextSide++ % 2 == 0) ? -12.0f : 12.0f;
  rank_ = NewerSiblings();
  y_ = -34.0f;  // born a little low, so it rises into its slot
}

int RewardLabelRise::NewerSiblings() const {
  const qh::GameObject* parent = gameObject().parent();
  if (!parent) return 0;
  int newer = 0;
  bool seen = false;
  for (const auto& child : parent->children()) {
    if (child.get() == &gameObject()) {
      seen = true;
    } else if (seen && child->GetComponent<RewardLabelRise>()) {
      ++newer;
    }
  }
  return newer;
}

void RewardLabelRise::Update() {
  const float dt = qh::Time::deltaTime();
  age_ += dt;
  rank_ = NewerSiblings();

  // Slots stack upward from the stack; each label eases up into its own. Past the
  // readable ones it stays put (above them is the level title).
  const float target = std::min(rank_, kLegible - 1) * kSlot - 10.0f + 8.0f * std::min(age_ / 0.8f, 1.0f);
  y_ += (target - y_) * (1.0f - qh::dmath::exp(-14.0f * dt));

  // A label that ages out of the readable ones drops to a ghost at once, gone a moment
  // later, and never comes back.
  if (rank_ < kLegible) {
    fade_ = std::min(fade_, kRankAlpha[rank_]);
  } else {
    fade_ = std::max(0.0f, std::min(fade_, kGhostAlpha) - dt / 0.1f);
  }
  // On its own a label (a single tap) shows for most of its second, then fades.
  const float ageAlpha = std::clamp((0.95f - age_) / 0.35f, 0.0f, 1.0f);

  if (auto* rect = gameObject().GetComponent<qh::RectTransform>()) rect->anchoredPosition = {side_, y_};
  if (auto* text = gameObject().GetComponent<qh::Text>()) text->color.a = fade_ * ageAlpha;
  const float pop = age_ < 0.1f ? 0.7f + 0.3f * age_ / 0.1f : 1.0f;
  const float scale = pop * kRankScale[std::min(rank_, kLegible - 1)];
  gameObject().transform.localScale = glm::vec3(scale, scale, 1.0f);
}

void RewardLabelRise::Dump(nlohmann::json& out) const {
  out["rank"] = rank_;
  out["age"] = age_;
}
