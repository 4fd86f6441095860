#include "engine/anim/animator_system.h"

#include <memory>

#include "engine/anim/anim_registry.h"
#include "engine/anim/animation.h"
#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace qh::Animators {
namespace {
// Snapshot as weak handles: events may create or destroy animated objects mid-step.
template <class T>
void StepList(std::vector<T*>& list, float dt) {
  std::vector<std::weak_ptr<Object>> snapshot;
  snapshot.reserve(list.size());
  for (T* item : list)
    if (item->alive()) snapshot.push_back(item->weak_from_this());
  for (auto& weak : snapshot) {
    auto strong = weak.lock();
    if (!strong || !strong->alive()) continue;
    T& item = static_cast<T&>(*strong);
    if (!item.isActiveAndEnabled()) continue;
    World::Guard(item, "animator step", [&item, dt] { item.Step(dt); });
  }
}
}  // namespace

void StepAll(float dt) {
  StepList(anim::Animators(), dt);
  StepList(anim::Animations(), dt);
}

}  // namespace qh::Animators
