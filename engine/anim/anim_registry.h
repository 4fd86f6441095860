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
}  // namespace qh::anim
