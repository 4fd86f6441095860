/*
 * Forwards a behaviour's enabling, routines and timed calls to World, Routines and Invokes, which
 * do the work. Calls by name go through the table that Methods() returns.
 */
#include "engine/core/behaviour.h"

#include "engine/core/game_object.h"
#include "engine/core/invoke.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace qh {

void Behaviour::SetEnabled(bool on) { World::Get().SetBehaviourEnabled(*this, on); }

bool Behaviour::isActiveAndEnabled() const { return enabled_ && gameObject().activeInHierarchy(); }

RoutineHandle Behaviour::StartCoroutine(std::string name, Routine routine) {
  if (!routine) return {};
  if (!gameObject().activeInHierarchy()) {
    Debug::LogError("Coroutine couldn't be started because the game object '" + gameObject().name + "' is inactive!");
    return {};
  }
  // The weak pointer goes along with the raw one, giving the routine's owner record a way to tell
  // whether the behaviour still exists.
  return Routines::Start({this, TypeName(), weak_from_this()}, std::move(name), std::move(routine));
}

// Shares Schedule with InvokeRepeating; a rate of 0 marks the single call.
void Behaviour::Invoke(std::string method, float delay) { Invokes::Schedule(*this, std::move(method), delay, 0.0f); }

void Behaviour::InvokeRepeating(std::string method, float delay, float rate) {
  Invokes::Schedule(*this, std::move(method), delay, rate);
}

void Behaviour::CancelInvoke() { Invokes::Cancel(*this); }
void Behaviour::CancelInvoke(std::string_view method) { Invokes::Cancel(*this, method); }
bool Behaviour::IsInvoking(std::string_view method) const { return Invokes::IsInvoking(*this, method); }

bool Behaviour::CallMethod(std::string_view method) {
  for (const MethodEntry& m : Methods()) {
    if (m.name != method) continue;
    // data() is passed as a C string, so table names must be null-terminated, as QH_METHOD's
    // literals are.
    World::Guard(*this, m.name.data(), [this, &m] { m.call(*this); });
    return true;
  }
  return false;
}

const MethodTable& Behaviour::Methods() const {
  static const MethodTable none;
  return none;
}

}  // namespace qh
