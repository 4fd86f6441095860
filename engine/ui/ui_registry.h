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
template <class T>
void Unregister(std::vector<T*>& list, T* item) {
  for (auto it = list.begin(); it != list.end(); ++it)
    if (*it == item) {
      list.erase(it);
      return;
    }
}
}  // namespace qh::ui
