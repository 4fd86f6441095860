#include "engine/ui/layout_group.h"

#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_registry.h"

namespace qh {

VerticalLayoutGroup::VerticalLayoutGroup() { ui::LayoutGroups().Add(this); }
VerticalLayoutGroup::~VerticalLayoutGroup() { ui::LayoutGroups().Remove(this); }

void VerticalLayoutGroup::Layout() {
  float y = paddingTop;
  bool first = true;
  for (const auto& child : gameObject().children()) {
    if (!child->alive() || !child->activeSelf()) continue;
    auto* rect = child->GetComponent<RectTransform>();
    if (!rect) continue;
    if (!first) y += spacing;
    first = false;
    const float height = rect->size().y;
    // The pivot's offset from the top edge (anchoredPosition is y up).
    rect->anchoredPosition.y = -(y + (1.0f - rect->pivot.y) * height);
    y += height;
  }
  if (!fitHeight) return;
  if (auto* own = gameObject().GetComponent<RectTransform>()) {
    const float span = (own->anchorMax.y - own->anchorMin.y);
    // With stretched anchors the parent's height is part of the size; keep the fit exact.
    const float parentSpan = span == 0.0f ? 0.0f : own->size().y - own->sizeDelta.y;
    own->sizeDelta.y = y + paddingBottom - parentSpan;
  }
}

}  // namespace qh
