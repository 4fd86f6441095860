/*
 * Keeps each list in a function-local static, built on the first call and shared by every later
 * caller.
 */
#include "engine/ui/ui_registry.h"

namespace qh::ui {
LiveList<Selectable>& Selectables() {
  static LiveList<Selectable> list;
  return list;
}
LiveList<ScrollRect>& ScrollRects() {
  static LiveList<ScrollRect> list;
  return list;
}
LiveList<VerticalLayoutGroup>& LayoutGroups() {
  static LiveList<VerticalLayoutGroup> list;
  return list;
}
}  // namespace qh::ui
