/*
 * Scrolls content by editing its anchoredPosition, first from pointer drags and then from a spring
 * or inertia. BeginDrag opens a gesture, Drag moves the content and builds a smoothed velocity,
 * and EndDrag hands that velocity to LateStep, which stays idle during a drag. The scroll offset
 * is not stored but measured from the two canvas rectangles, so outside changes to the content
 * count at the next read. Offsets are y down and anchoredPosition is y up, hence the subtractions
 * on the vertical axis.
 */
#include "engine/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/det_math.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_registry.h"

namespace qh {
namespace {
// Unity's Mathf.SmoothDamp (critically damped spring), per axis.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * dt;
  // Approximates e^-x without calling exp; the result stays between 0 and 1 for any non-negative
  // step.
  const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * exp;
  float out = target + (change + temp) * exp;
  // True when the step reached or passed the target, from either side; the value then lands on it
  // and the velocity becomes zero, so there is no bounce.
  if ((target - current > 0.0f) == (out > target)) {
    out = target;
    velocity = dt > 0.0f ? (out - target) / dt : 0.0f;
  }
  return out;
}
}  // namespace

ScrollRect::ScrollRect() { ui::ScrollRects().Add(this); }
ScrollRect::~ScrollRect() { ui::ScrollRects().Remove(this); }

RectTransform* ScrollRect::View() const {
  if (RectTransform* v = viewport.get()) return v;
  return gameObject().GetComponent<RectTransform>();
}

float ScrollRect::pull() const {
  RectTransform* c = content.get();
  RectTransform* v = View();
  if (!c || !v) return 0.0f;
  return c->CanvasRect().y - v->CanvasRect().y;
}

float ScrollRect::verticalNormalizedPosition() const {
  RectTransform* c = content.get();
  RectTransform* v = View();
  if (!c || !v) return 1.0f;
  const UIRect cr = c->CanvasRect(), vr = v->CanvasRect();
  const float p = cr.y - vr.y;
  const float range = cr.height - vr.height;
  const float viewH = std::max(vr.height, 1e-3f);
  // With a view 800 high and content 1300 high, a pull of 80 gives 1 + 80 / 800 = 1.1, and an
  // offset of -250 gives 1 - 250 / 500 = 0.5.
  if (p >= 0.0f) return 1.0f + p / std::max(range, viewH);
  if (range > 0.0f) return 1.0f - (-p) / range;
  return 1.0f + p / viewH;
}

// Inverts verticalNormalizedPosition branch by branch, then moves the content by the difference
// from its present offset. With range 500, value 0.5 wants -250. It neither invokes onValueChanged
// nor stops a running velocity.
void ScrollRect::SetVerticalNormalizedPosition(float value) {
  RectTransform* c = content.get();
  RectTransform* v = View();
  if (!c || !v) return;
  const UIRect cr = c->CanvasRect(), vr = v->CanvasRect();
  const float range = cr.height - vr.height;
  const float viewH = std::max(vr.height, 1e-3f);
  float wanted;
  if (value >= 1.0f) wanted = (value - 1.0f) * std::max(range, viewH);
  else if (range > 0.0f) wanted = -(1.0f - value) * range;
  else wanted = (value - 1.0f) * viewH;
  c->anchoredPosition.y -= wanted - (cr.y - vr.y);  // pulling down lowers anchoredPosition.y
}

float ScrollRect::horizontalNormalizedPosition() const {
  RectTransform* c = content.get();
  RectTransform* v = View();
  if (!c || !v) return 0.0f;
  const UIRect cr = c->CanvasRect(), vr = v->CanvasRect();
  const float range = cr.width - vr.width;
  const float off = vr.x - cr.x;  // how far the content has moved left
  return range > 0.0f ? off / range : off / std::max(vr.width, 1e-3f);
}

void ScrollRect::BeginDrag(glm::vec2 pointer) {
  if (!isActiveAndEnabled()) return;
  dragging_ = true;
  lastPointer_ = pointer;
  // Clearing every velocity lets a new press catch content that is still coasting or springing
  // back.
  dragVelocity_ = glm::vec2(0.0f);
  velocity = glm::vec2(0.0f);
  spring_ = glm::vec2(0.0f);
}

void ScrollRect::Drag(glm::vec2 pointer) {
  if (!dragging_) return;
  RectTransform* c = content.get();
  const glm::vec2 delta = pointer - lastPointer_;
  // Updated even without content, so content assigned during the gesture doesn't jump by the
  // motion missed.
  lastPointer_ = pointer;
  if (!c) return;
  const glm::vec2 before = {horizontalNormalizedPosition(), verticalNormalizedPosition()};
  if (horizontal) c->anchoredPosition.x += delta.x;
  if (vertical) c->anchoredPosition.y -= delta.y;  // pointer y down, anchoredPosition y up
  if (movementType == MovementType::Clamped) {
    // Undo whatever went past an end.
    RectTransform* v = View();
    if (v && vertical) {
      const UIRect cr = c->CanvasRect(), vr = v->CanvasRect();
      const float p = cr.y - vr.y;
      const float lo = -std::max(cr.height - vr.height, 0.0f);
      // Pulled 30 past the top, p is 30 and clamps to 0, so anchoredPosition.y rises by 30 and the
      // content is back at the edge.
      c->anchoredPosition.y += p - std::clamp(p, lo, 0.0f);
    }
  }
  const float dt = Time::unscaledDeltaTime();
  // Averages each new speed half and half with the old: 10 pixels in 0.02 s is 500, which from
  // rest gives 250, then 375. A Drag without motion halves it, so pausing before release weakens
  // the flick.
  if (dt > 0.0f) dragVelocity_ = glm::mix(dragVelocity_, delta / dt, 0.5f);
  const glm::vec2 after = {horizontalNormalizedPosition(), verticalNormalizedPosition()};
  if (after != before) onValueChanged.Invoke(after);
}

void ScrollRect::EndDrag() {
  if (!dragging_) return;
  dragging_ = false;
  velocity = inertia ? dragVelocity_ : glm::vec2(0.0f);
  spring_ = glm::vec2(0.0f);
}

void ScrollRect::LateStep(float dt) {
  RectTransform* c = content.get();
  RectTransform* v = View();
  if (dragging_ || !c || !v || dt <= 0.0f) return;
  const glm::vec2 before = {horizontalNormalizedPosition(), verticalNormalizedPosition()};
  if (vertical) {
    const UIRect cr = c->CanvasRect(), vr = v->CanvasRect();
    const float p = cr.y - vr.y;
    // The allowed offsets run from lo to 0; content shorter than the view gets lo 0 and can rest
    // only at the top.
    const float lo = -std::max(cr.height - vr.height, 0.0f);
    const float target = std::clamp(p, lo, 0.0f);
    float next = p;
    if (movementType != MovementType::Unrestricted && target != p) {
      if (movementType == MovementType::Elastic) {
        float springVelocity = spring_.y;
        next = SmoothDamp(p, target, springVelocity, elasticity, dt);
        spring_.y = springVelocity;
        // Ends the spring's ever smaller steps by landing exactly on the edge.
        if (std::fabs(next - target) < 0.01f) next = target;
      } else {
        next = target;
      }
      // Drops the flick once past an end, so inertia doesn't resume when the spring has finished.
      velocity.y = 0.0f;
    } else {
      spring_.y = 0.0f;
      if (inertia && velocity.y != 0.0f) {
        // Raising the rate to dt makes the decay independent of frame rate: at 0.135, a speed of
        // 1000 falls to about 367 after half a second, in one step or many. Below 1 pixel per
        // second it stops.
        velocity.y *= dmath::pow(decelerationRate, dt);
        if (std::fabs(velocity.y) < 1.0f) velocity.y = 0.0f;
        next = p + velocity.y * dt;
      }
    }
    c->anchoredPosition.y -= next - p;
  }
  if (horizontal && inertia && velocity.x != 0.0f) {
    velocity.x *= dmath::pow(decelerationRate, dt);
    if (std::fabs(velocity.x) < 1.0f) velocity.x = 0.0f;
    c->anchoredPosition.x += velocity.x * dt;
  }
  const glm::vec2 after = {horizontalNormalizedPosition(), verticalNormalizedPosition()};
  if (after != before) onValueChanged.Invoke(after);
}

// Drops the gesture without the hand-over in EndDrag, so later Drag calls do nothing until another
// BeginDrag.
void ScrollRect::OnDisable() {
  dragging_ = false;
  velocity = glm::vec2(0.0f);
}

void ScrollRect::Dump(nlohmann::json& out) const {
  out["verticalNormalizedPosition"] = verticalNormalizedPosition();
  out["dragging"] = dragging_;
}

}  // namespace qh
