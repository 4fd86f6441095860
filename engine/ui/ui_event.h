#pragma once
// Events of the controls, as in Unity: persistent calls wired by scene builders (a
// behaviour and the name of one of its QH_METHODS) and listeners added by code.
// Invoke calls the persistent calls first, in order, then the listeners; a target that
// has been destroyed is skipped; a method the target lacks is logged.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"

namespace qh {

struct PersistentCall {
  Ref<Behaviour> target;
  std::string method;
};

// Calls target->CallMethod(method) (guarded: an exception is logged and ends that call).
void InvokePersistentCall(const PersistentCall& call);
// Runs a listener; an exception is logged and ends that listener only.
void InvokeListenerGuarded(const std::function<void()>& call);

template <class... Args>
class UIEvent {
 public:
  using Listener = std::function<void(Args...)>;
  std::vector<PersistentCall> persistent;
  std::vector<Listener> listeners;

  void AddPersistent(Behaviour* target, std::string method) { persistent.push_back({Ref<Behaviour>(target), std::move(method)}); }
  void AddListener(Listener fn) { listeners.push_back(std::move(fn)); }
  void RemoveAllListeners() { listeners.clear(); }
  bool empty() const { return persistent.empty() && listeners.empty(); }

  void Invoke(Args... args) const {
    const auto calls = persistent;
    for (const auto& call : calls) InvokePersistentCall(call);
    const auto fns = listeners;
    for (const auto& fn : fns)
      if (fn) InvokeListenerGuarded([&fn, &args...] { fn(args...); });
  }
};

}  // namespace qh
