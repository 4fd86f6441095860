#include "game/reward_label_rise.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

void RewardLabelRise::Update() {
  age_ += qh::Time::deltaTime();
  auto* rect = gameObject().GetComponent<qh::RectTransform>();
  auto* text = gameObject().GetComponent<qh::Text>();
  const float rise = std::min(age_ / 0.7f, 1.0f);
  if (rect) rect->anchoredPosition.y = 60.0f * (1.0f - (1.0f - rise) * (1.0f - rise));
  if (text) text->color.a = std::clamp(1.0f - (age_ - 0.2f) / 0.5f, 0.0f, 1.0f);
  const float pop = age_ < 0.12f ? 0.7f + 0.3f * age_ / 0.12f : 1.0f;
  const float scale = pop * (1.0f - 0.25f * rise);
  gameObject().transform.localScale = glm::vec3(scale, scale, 1.0f);
}
