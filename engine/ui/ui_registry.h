#pragma once
// Engine-internal: the live controls, scroll views and layout groups, in creation order.
#include <vector>

namespace qh {
class Selectable;
class ScrollRect;
class VerticalLayoutGroup;
}

namespace qh::ui {
std::vector<Selectable*>& Selectables();
std::vector<ScrollRect*>& ScrollRects();
std::vector<VerticalLayoutGroup*>& LayoutGroups();
}  // namespace qh::ui
