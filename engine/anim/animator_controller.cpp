/*
 * Looks up controller states by name with a linear scan, so the first of several states sharing a
 * name wins.
 */
#include "engine/anim/animator_controller.h"

namespace qh {

int AnimatorController::StateIndex(std::string_view stateName) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == stateName) return static_cast<int>(i);
  return -1;
}

const AnimatorState* AnimatorController::FindState(std::string_view stateName) const {
  const int i = StateIndex(stateName);
  return i < 0 ? nullptr : &states[static_cast<size_t>(i)];
}

int AnimatorController::DefaultStateIndex() const {
  if (states.empty()) return -1;
  if (defaultState.empty()) return 0;
  const int i = StateIndex(defaultState);
  // An unknown default name falls back to state 0, so only an empty table gives -1.
  return i < 0 ? 0 : i;
}

}  // namespace qh
