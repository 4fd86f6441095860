/*
 * Resolves trees of anchored rectangles into pixels. LayoutOf climbs the parents to the nearest
 * Canvas or the root, then ChildLayout applies each object's anchors, pivot and scale on the way
 * back down. A Layout holds its rectangle y up in unscaled local pixels, with an origin and scale
 * that map it onto the canvas; Layout::CanvasRect flips the result to top-left, y down. No result
 * is cached, so a size or rectangle query repeats the walk and sees field changes at once.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/screen.h"
#include "engine/ui/screen_area.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/viewport.h"

namespace qh {

UIRect UIRect::Intersect(const UIRect& o) const {
  const float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
  const float x1 = std::min(xMax(), o.xMax()), y1 = std::min(yMax(), o.yMax());
  // Disjoint rectangles give zero width or height, never a negative one: spans 0..10 and 20..30
  // yield x 20, width 0.
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

glm::vec2 RectTransform::offsetMin() const { return anchoredPosition - sizeDelta * pivot; }
glm::vec2 RectTransform::offsetMax() const { return anchoredPosition + sizeDelta * (glm::vec2(1.0f) - pivot); }

// Growing the offset shrinks the size by the same amount, and the pivot moves by its share so the
// opposite corner stays put. With pivot 0.5, size 100 and position 0, changing -50 to -30 gives
// size 80 and position 10, and offsetMax is still 50.
void RectTransform::SetOffsetMin(glm::vec2 value) {
  const glm::vec2 offset = value - offsetMin();
  sizeDelta -= offset;
  anchoredPosition += offset * (glm::vec2(1.0f) - pivot);
}

void RectTransform::SetOffsetMax(glm::vec2 value) {
  const glm::vec2 offset = value - offsetMax();
  sizeDelta += offset;
  anchoredPosition += offset * pivot;
}

void RectTransform::Stretch() {
  anchorMin = glm::vec2(0.0f);
  anchorMax = glm::vec2(1.0f);
  anchoredPosition = glm::vec2(0.0f);
  sizeDelta = glm::vec2(0.0f);
}

void RectTransform::Place(glm::vec2 anchorAndPivot, glm::vec2 position, glm::vec2 size) {
  anchorMin = anchorMax = pivot = anchorAndPivot;
  anchoredPosition = position;
  sizeDelta = size;
}

glm::vec2 RectTransform::size() const { return ui::LayoutOf(gameObject()).rectSize; }

UIRect RectTransform::CanvasRect() const { return ui::LayoutOf(gameObject()).CanvasRect(); }

void RectTransform::Dump(nlohmann::json& out) const {
  const UIRect r = CanvasRect();
  out["rect"] = {r.x, r.y, r.width, r.height};
}

UIRect CanvasRectOf(const GameObject& object) { return ui::LayoutOf(object).CanvasRect(); }

namespace ui {

UIRect Layout::CanvasRect() const {
  const glm::vec2 a = origin + scale * rectMin;
  const glm::vec2 b = origin + scale * (rectMin + rectSize);
  // A negative scale swaps the two corners, so they are sorted before the width and height are
  // taken.
  const glm::vec2 lo = glm::min(a, b), hi = glm::max(a, b);
  return {lo.x, canvasHeight - hi.y, hi.x - lo.x, hi.y - lo.y};
}

Layout CanvasLayout(glm::vec2 res) {
  const glm::vec2 screen = Screen::size();
  const float k = res.x / screen.x;  // canvas pixels per reference pixel
  const UIRect safe = Screen::safeArea();
  Layout l;
  l.screenSize = screen * k;
  l.canvasHeight = l.screenSize.y;
  // Screen measures y down and Layout y up, so the bottom edge is the screen height minus yMax: on
  // a 1170-tall screen, a safe area from 40 to 1140 starts at 30.
  l.rectMin = glm::vec2(safe.x, screen.y - safe.yMax()) * k;
  l.rectSize = glm::vec2(safe.width, safe.height) * k;
  const glm::vec2 design(Viewport::kReferenceWidth, Viewport::kReferenceHeight);
  l.designMin = glm::vec2(0.0f, screen.y - Screen::designTop() - design.y) * k;
  l.designSize = design * k;
  return l;
}

Layout ChildLayout(const Layout& parent, const GameObject& o) {
  if (const Canvas* c = o.GetComponent<Canvas>()) return CanvasLayout(c->referenceResolution);
  const RectTransform* rt = o.GetComponent<RectTransform>();
  if (!rt) return parent;
  glm::vec2 within = parent.rectMin, span = parent.rectSize;
  if (const ScreenArea* area = o.GetComponent<ScreenArea>()) {
    const bool whole = area->part == ScreenPart::Whole;
    // From the canvas's pixels into the parent's own.
    within = ((whole ? parent.screenMin : parent.designMin) - parent.origin) / parent.scale;
    span = (whole ? parent.screenSize : parent.designSize) / parent.scale;
  }
  const glm::vec2 aMin = within + rt->anchorMin * span;
  const glm::vec2 aMax = within + rt->anchorMax * span;
  const glm::vec2 size = (aMax - aMin) + rt->sizeDelta;
  // With stretched anchors the reference point lies at the pivot's fraction between them, so
  // anchoredPosition is measured from there.
  const glm::vec2 pivotAt = aMin + (aMax - aMin) * rt->pivot + rt->anchoredPosition;
  Layout l = parent;
  l.rectMin = pivotAt - size * rt->pivot;
  l.rectSize = size;
  const glm::vec2 s(o.transform.localScale.x, o.transform.localScale.y);
  if (s != glm::vec2(1.0f)) {
    // Shifting the origin keeps the pivot fixed while the rest scales: with origin 0, parent scale
    // 1, pivot at 100 and s 0.5, the new origin is 50, and 50 + 0.5 * 100 is still 100.
    l.origin = parent.origin + parent.scale * pivotAt * (glm::vec2(1.0f) - s);
    l.scale = parent.scale * s;
  }
  return l;
}

Layout LayoutOf(const GameObject& o) {
  const GameObject* parent = o.parent();
  const Layout p = parent && !o.GetComponent<Canvas>() ? LayoutOf(*parent) : CanvasLayout(kReferenceResolution);
  return ChildLayout(p, o);
}

}  // namespace ui
}  // namespace qh
