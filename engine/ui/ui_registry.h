#pragma once
// Engine-internal: the live controls, scroll views and layout groups, in creation order.
#include "engine/core/live_list.h"

namespace qh {
class Selectable;
class ScrollRect;
class VerticalLayoutGroup;
}

namespace qh::ui {
LiveList<Selectable>& Selectables();
LiveList<ScrollRect>& ScrollRects();
LiveList<VerticalLayoutGroup>& LayoutGroups();
}  // namespace qh::ui
