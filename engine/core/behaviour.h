#pragma once
// Behaviours: components with hooks, timed routines and calls by method name.
//
// Hooks run on the main thread in the frame order of engine/platform/frame_loop.cpp.
// Awake and OnEnable run when the object first becomes active in the hierarchy; Start
// before the behaviour's first Update (never in the frame it was created in).
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/routine/routine.h"

namespace qh {

class GameObject;

struct Collision {
  GameObject* gameObject = nullptr;  // the other side's root object
  std::string name;
  std::string tag;
};

class Behaviour;
struct MethodEntry {
  std::string_view name;
  void (*call)(Behaviour&);
};
using MethodTable = std::vector<MethodEntry>;

class Behaviour : public Component {
 public:
  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  bool isActiveAndEnabled() const;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnGUI() {}
  virtual void OnCollisionEnter(const Collision&) {}

  // Timed routines owned by this behaviour.
  RoutineHandle StartCoroutine(Routine routine) { return StartCoroutine({}, std::move(routine)); }
  RoutineHandle StartCoroutine(std::string name, Routine routine);
  void StopCoroutine(RoutineHandle handle) { Routines::Stop(handle); }
  void StopCoroutine(std::string_view name) { Routines::StopNamed(this, name); }
  void StopAllCoroutines() { Routines::StopAllOf(this); }

  // Calls by method name (the class's QH_METHODS table).
  void Invoke(std::string method, float delay);
  void InvokeRepeating(std::string method, float delay, float rate);
  void CancelInvoke();
  void CancelInvoke(std::string_view method);
  bool IsInvoking(std::string_view method) const;
  // Runs a named method now; false when the class has none of that name. An exception
  // inside it is logged and ends that call only.
  bool CallMethod(std::string_view method);
  virtual const MethodTable& Methods() const;

  bool started() const { return started_; }

 private:
  friend class World;
  bool enabled_ = true;
  bool awoken_ = false;
  bool live_ = false;  // OnEnable ran and OnDisable has not
  bool started_ = false;
  int createdFrame_ = 0;
};

}  // namespace qh

// Declares the methods that can be called by name (Invoke, buttons, animation events):
//   QH_METHODS(GameManager, QH_METHOD(MoneyBorn), QH_METHOD(Victory))
#define QH_METHODS(Class, ...)                                     \
 public:                                                           \
  const ::qh::MethodTable& Methods() const override {              \
    using Self = Class;                                            \
    static const ::qh::MethodTable table{__VA_ARGS__};             \
    return table;                                                  \
  }
#define QH_METHOD(name) \
  ::qh::MethodEntry { #name, [](::qh::Behaviour& b) { static_cast<Self&>(b).name(); } }
