/*
 * Runs the two kinds of UI event call: named methods on behaviours, and listener functions whose
 * exceptions are logged so that the next listener still runs.
 */
#include "engine/ui/ui_event.h"

#include <exception>

#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace qh {

void InvokePersistentCall(const PersistentCall& call) {
  Behaviour* target = call.target.get();
  if (!target) return;
  if (!target->CallMethod(call.method))
    Debug::LogError("UI event: " + std::string(target->TypeName()) + " on '" + target->gameObject().name +
                    "' has no method '" + call.method + "'");
}

void InvokeListenerGuarded(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::exception& e) {
    Debug::LogError(std::string("UI event listener: ") + e.what());
  } catch (...) {
    Debug::LogError("UI event listener: unknown exception");
  }
}

}  // namespace qh
