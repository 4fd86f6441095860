#pragma once
// A scroll view: `content` moves inside `viewport` (put a Mask on the viewport to clip).
// Dragging (pointer press on the view and motion) moves the content 1:1 with the pointer,
// also past its ends ("pulled"); after release, Elastic movement springs it back (time
// constant `elasticity` seconds) and inertia carries a flick on. The spring runs in
// UISystem::AfterUpdate (after Update), so the frame of release still reads the pull.
//
// verticalNormalizedPosition(): 1 at the top, 0 at the bottom (Unity). With
//   pull   = how far the content's top edge is below the viewport's top edge (pixels),
//   range  = content height - viewport height,
//   it is 1 + pull / max(range, viewH) while pull >= 0 (so past 1 when pulled down, and a
//   pull of a tenth of a screen reaches 1.1 on short and long lists alike), and
//   1 - (-pull) / range when scrolled into a list longer than the view (below 0 when pulled
//   up past the bottom); for a list not longer than the view, 1 + pull / viewH.
// SetVerticalNormalizedPosition moves the content's anchoredPosition.y accordingly.
// Dump: "verticalNormalizedPosition".
#include <glm/glm.hpp>

#include "engine/core/behaviour.h"
#include "engine/ui/ui_event.h"

namespace qh {

class RectTransform;

enum class MovementType { Unrestricted, Elastic, Clamped };

class ScrollRect : public Behaviour {
  QH_TYPE(ScrollRect)
 public:
  ScrollRect();
  ~ScrollRect() override;
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  // null: the ScrollRect's own RectTransform
  bool horizontal = false;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f;
  bool inertia = true;
  float decelerationRate = 0.135f;  // velocity kept after one second
  glm::vec2 velocity{0.0f};         // pixels per second, y down
  UIEvent<glm::vec2> onValueChanged;  // normalised position (x, y)

  float verticalNormalizedPosition() const;
  void SetVerticalNormalizedPosition(float value);
  float horizontalNormalizedPosition() const;
  // The content's vertical offset: positive = pulled down past the top (see above).
  float pull() const;

  // Dragging, in reference pixels (y down); the pointer handling calls these.
  void BeginDrag(glm::vec2 pointer);
  void Drag(glm::vec2 pointer);
  void EndDrag();
  bool dragging() const { return dragging_; }
  // Spring-back and inertia (UISystem::AfterUpdate).
  void LateStep(float dt);

  void OnDisable() override;
  void Dump(nlohmann::json& out) const override;

 private:
  RectTransform* View() const;
  bool dragging_ = false;
  glm::vec2 lastPointer_{0.0f};
  glm::vec2 dragVelocity_{0.0f};
  glm::vec2 spring_{0.0f};  // SmoothDamp state of the spring-back
};

}  // namespace qh
