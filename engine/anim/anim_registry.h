#pragma once
// Engine-internal: the live animators and clip players, in creation order, for StepAll.
#include <vector>

namespace qh {
class Animator;
class Animation;
}

namespace qh::anim {
std::vector<Animator*>& Animators();
std::vector<Animation*>& Animations();
template <class T>
void Unregister(std::vector<T*>& list, T* item) {
  for (auto it = list.begin(); it != list.end(); ++it)
    if (*it == item) {
      list.erase(it);
      return;
    }
}
}  // namespace qh::anim
