#pragma once
// Engine-internal: the live animators and clip players, in creation order, for StepAll.
#include "engine/core/live_list.h"

namespace qh {
class Animator;
class Animation;
}

namespace qh::anim {
LiveList<Animator>& Animators();
LiveList<Animation>& Animations();
}  // namespace qh::anim
