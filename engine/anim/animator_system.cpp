#include "engine/anim/animator_system.h"

namespace qh::Animators {
void StepAll(float) {}
}  // namespace qh::Animators
