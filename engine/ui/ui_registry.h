#pragma once
// Engine-internal: the live controls and scroll views, in creation order.
#include <vector>

namespace qh {
class Selectable;
class ScrollRect;
}

namespace qh::ui {
std::vector<Selectable*>& Selectables();
std::vector<ScrollRect*>& ScrollRects();
}  // namespace qh::ui
