#include "engine/anim/animator_system.h"

#include "engine/anim/anim_registry.h"
#include "engine/anim/animation.h"
#include "engine/anim/animator.h"
#include "engine/core/world.h"

namespace qh::Animators {
namespace {
// Events may create or destroy animated objects mid-step.
template <class T>
void StepList(LiveList<T>& list, float dt) {
  list.ForEachLive([dt](T& item) { World::Guard(item, "animator step", [&item, dt] { item.Step(dt); }); });
}
}  // namespace

void StepAll(float dt) {
  StepList(anim::Animators(), dt);
  StepList(anim::Animations(), dt);
}

}  // namespace qh::Animators
