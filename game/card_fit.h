#pragma once
// Each section of a shared result card sizes the card to its own content when it shows,
// and sets how much the desk behind is dimmed (lightly for a celebration, so the confetti
// reads through).
#include "engine/core/behaviour.h"
#include "engine/core/color.h"
#include "engine/core/object.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

class CardFit final : public qh::Behaviour {
  QH_TYPE(CardFit)
 public:
  qh::Ref<qh::RectTransform> card;
  qh::Ref<qh::UIImage> backdrop;
  float height = 0.0f;     // 0: leave the card's height alone
  qh::Color backdropColor = qh::Colors::Clear;  // the scene builder sets the dimming

  void OnEnable() override {
    if (card && height > 0.0f) card->sizeDelta.y = height;
    if (backdrop) backdrop->color = backdropColor;
  }
};
