#include "engine/ui/ui_registry.h"

namespace qh::ui {
std::vector<Selectable*>& Selectables() {
  static std::vector<Selectable*> list;
  return list;
}
std::vector<ScrollRect*>& ScrollRects() {
  static std::vector<ScrollRect*> list;
  return list;
}
std::vector<VerticalLayoutGroup*>& LayoutGroups() {
  static std::vector<VerticalLayoutGroup*> list;
  return list;
}
}  // namespace qh::ui
