/*
 * Keeps the selection in one function-local static Ref, created on first use and shared by getter
 * and setter.
 */
#include "engine/ui/event_system.h"

#include "engine/core/game_object.h"

namespace qh::EventSystem {
namespace {
Ref<GameObject>& Selected() {
  static Ref<GameObject> selected;
  return selected;
}
}  // namespace

GameObject* currentSelectedGameObject() { return Selected().get(); }
void SetSelectedGameObject(GameObject* object) { Selected().reset(object); }

}  // namespace qh::EventSystem
