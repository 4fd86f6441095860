#pragma once
// Keeps a coin and its "+N" centred together on their card, whatever N the controller
// writes. The width is estimated: the round bold face gives digits and '+' about 0.55 em.
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

class MoneyRowCentre final : public qh::Behaviour {
  QH_TYPE(MoneyRowCentre)
 public:
  qh::Ref<qh::Text> label;
  qh::Ref<qh::RectTransform> coin, labelRect;
  float gap = 10.0f;

  void OnEnable() override { Layout(); }
  // After every Update and timed call of the frame, so a freshly written sum is centred
  // before it is drawn.
  void OnGUI() override { Layout(); }

  static float EstimatedWidth(const std::string& text, int fontSize);

 private:
  void Layout();
};
