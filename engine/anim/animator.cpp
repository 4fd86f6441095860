/*
 * Runs a state machine over animation clips. The controller is bound lazily: nearly every entry
 * point first calls EnsureBound, which rebuilds the runtime state when another controller was
 * assigned. Play only records a request; Step applies it, advances the normalised time, writes the
 * pose, fires events and then takes at most one transition. Enter is the common path into a state
 * and picks the clip, while parameters set through SetBool are read when Step tests conditions.
 */
#include "engine/anim/animator.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/anim/anim_registry.h"
#include "engine/anim/clip_binding.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace qh {

// Holds what is derived from the bound controller. The index vectors run parallel to its states,
// entryClips and parameters, so they are rebuilt together.
struct Animator::Runtime {
  std::shared_ptr<const AnimatorController> bound;
  anim::ClipBindings bindings;
  std::vector<int> stateClip;  // per state: index into bindings, -1 without clip
  std::vector<int> entryClip;                // per controller entry clip: index into bindings
  const AnimationClip* clipData = nullptr;  // what the current state plays
  int clip = -1;                             // and its binding
  std::vector<bool> params;
  int state = -1;
  // Not wrapped for loops: 2.5 is halfway through the third pass.
  double time = 0.0;    // normalised time of the current state
  bool fresh = false;   // entered since the last advance: events at the entry time are due
  bool hasPending = false;
  int pendingState = -1;
  float pendingTime = 0.0f;
  // Survives a change of controller, so a key is reported once in the animator's lifetime.
  std::vector<std::string> warned;
};

namespace {
// Seconds one pass of a clip takes at speed 1.
double ClipSeconds(const AnimationClip* c) { return c && c->length > 0.0f ? c->length : 1.0; }

void WarnOnce(std::vector<std::string>& warned, const std::string& key, const std::string& line) {
  for (auto& w : warned)
    if (w == key) return;
  warned.push_back(key);
  Debug::LogWarning(line);
}
}  // namespace

Animator::Animator() : rt_(std::make_unique<Runtime>()) { anim::Animators().Add(this); }
Animator::~Animator() { anim::Animators().Remove(this); }

// (Re)binds the controller when it was assigned or replaced since the last look.
static void EnsureBound(Animator& a, Animator::Runtime& rt) {
  // Compares identity only: edits inside the same controller object are not noticed here.
  if (rt.bound == a.controller) return;
  rt.bound = a.controller;
  rt.bindings.Clear();
  rt.stateClip.clear();
  rt.entryClip.clear();
  rt.clipData = nullptr;
  rt.clip = -1;
  rt.params.clear();
  rt.state = -1;
  rt.time = 0.0;
  if (!rt.bound) return;
  std::vector<const AnimationClip*> clips;
  // Gives each distinct clip one binding index. States using clips A, B and A get 0, 1 and 0, and
  // the same list goes to Bind, so positions agree.
  auto indexOf = [&clips](const AnimationClip* clip) {
    if (!clip) return -1;
    for (size_t i = 0; i < clips.size(); ++i)
      if (clips[i] == clip) return static_cast<int>(i);
    clips.push_back(clip);
    return static_cast<int>(clips.size() - 1);
  };
  for (const AnimatorState& s : rt.bound->states) rt.stateClip.push_back(indexOf(s.clip.get()));
  for (const AnimatorEntryClip& e : rt.bound->entryClips) rt.entryClip.push_back(indexOf(e.clip.get()));
  if (a.gameObject().alive()) rt.bindings.Bind(a.gameObject(), clips, "Animator '" + rt.bound->name + "'");
  for (const AnimatorParameter& p : rt.bound->parameters) rt.params.push_back(p.defaultValue);
  rt.state = rt.bound->DefaultStateIndex();
  if (rt.state >= 0) {
    rt.clipData = rt.bound->states[static_cast<size_t>(rt.state)].clip.get();
    rt.clip = rt.stateClip[static_cast<size_t>(rt.state)];
  }
  rt.fresh = true;
}

namespace {
// Switches state and starts it at normalizedTime. Marking it fresh makes events lying exactly at
// the entry time fire on the next advance.
void Enter(Animator::Runtime& rt, int state, double normalizedTime) {
  const AnimatorState& s = rt.bound->states[static_cast<size_t>(state)];
  rt.clipData = s.clip.get();
  rt.clip = rt.stateClip[static_cast<size_t>(state)];
  // An entry clip replaces the state's own clip when coming from a particular state; the first
  // match wins. This must run before rt.state is overwritten, as it needs the name of the state
  // being left.
  if (rt.state >= 0) {
    const std::string& from = rt.bound->states[static_cast<size_t>(rt.state)].name;
    const auto& entries = rt.bound->entryClips;
    for (size_t k = 0; k < entries.size(); ++k)
      if (entries[k].state == s.name && entries[k].from == from) {
        rt.clipData = entries[k].clip.get();
        rt.clip = rt.entryClip[k];
        break;
      }
  }
  rt.state = state;
  rt.time = normalizedTime;
  rt.fresh = true;
  rt.bindings.WriteRestExcept(rt.clip);
}

void SampleCurrent(Animator::Runtime& rt) {
  // A state without a clip writes no pose.
  if (rt.clip < 0) return;
  rt.bindings.Sample(rt.clip, anim::ClipTime(*rt.clipData, rt.time * ClipSeconds(rt.clipData)));
}

// All conditions must match, and an empty list holds. A parameter the controller lacks reads as
// false, so a condition expecting false on it passes.
bool ConditionsHold(const Animator::Runtime& rt, const AnimatorTransition& t) {
  for (const AnimatorCondition& c : t.conditions) {
    bool value = false;
    for (size_t i = 0; i < rt.bound->parameters.size(); ++i)
      if (rt.bound->parameters[i].name == c.parameter) value = rt.params[i];
    if (value != c.value) return false;
  }
  return true;
}
}  // namespace

void Animator::Awake() { EnsureBound(*this, *rt_); }

void Animator::OnEnable() {
  // Back to the default state with default parameters; pending requests stay pending.
  EnsureBound(*this, *rt_);
  if (!rt_->bound || rt_->state < 0) return;
  for (size_t i = 0; i < rt_->params.size(); ++i) rt_->params[i] = rt_->bound->parameters[i].defaultValue;
  Enter(*rt_, rt_->bound->DefaultStateIndex(), 0.0);
}

// Keeps a single request, so the last Play before a step wins. Until that step, state queries
// still report the old state.
void Animator::Play(std::string_view state, int layer, float normalizedTime) {
  if (layer > 0) {
    Debug::LogWarning("Animator.Play on '" + gameObject().name + "': layer " + std::to_string(layer) + " does not exist");
    return;
  }
  EnsureBound(*this, *rt_);
  const int index = rt_->bound ? rt_->bound->StateIndex(state) : -1;
  if (index < 0) {
    Debug::LogWarning("Animator.Play on '" + gameObject().name + "': no state '" + std::string(state) + "'");
    return;
  }
  rt_->hasPending = true;
  rt_->pendingState = index;
  rt_->pendingTime = normalizedTime;
}

void Animator::Step(float dt) {
  Runtime& rt = *rt_;
  EnsureBound(*this, rt);
  if (!rt.bound || rt.state < 0) return;
  if (rt.hasPending) {
    rt.hasPending = false;
    const bool explicitTime = !std::isnan(rt.pendingTime);
    // NaN stands for no given time: asking for the current state then leaves it running, while an
    // explicit time restarts it there.
    if (rt.pendingState != rt.state || explicitTime) Enter(rt, rt.pendingState, explicitTime ? rt.pendingTime : 0.0);
  }
  const AnimatorState& s = rt.bound->states[static_cast<size_t>(rt.state)];
  const AnimationClip* clip = rt.clipData;
  // A missing or zero-length clip counts as one second, so time still advances and exit times can
  // be reached.
  const double seconds = ClipSeconds(clip);
  const double before = rt.time;
  // With dt 0.1, a 0.5 s clip, speed 1 and state speed 2, normalised time grows by 0.4.
  rt.time += static_cast<double>(dt) * speed * s.speed / seconds;
  SampleCurrent(rt);
  const bool fresh = rt.fresh;
  rt.fresh = false;
  // Events are keyed in clip seconds, hence the scaling. The pose is already written, so handlers
  // see it. False means the object went inactive, which also skips the transitions.
  if (clip && !anim::FireEvents(gameObject(), *clip, before * seconds, rt.time * seconds, fresh)) return;
  // A handler may have disabled the animator or assigned a controller that is not bound yet.
  if (!rt.bound || rt.bound != controller || !isActiveAndEnabled()) return;
  // An event may have asked for another state: that takes effect at the next step.
  for (const AnimatorTransition& t : s.transitions) {
    // With neither an exit time nor a condition, a transition is never taken.
    if (!t.exitTime && t.conditions.empty()) continue;
    // Since time is not wrapped, an exit time of 0.9 also holds at 1.2, in the second pass of a
    // loop.
    if (t.exitTime && rt.time < *t.exitTime) continue;
    if (!ConditionsHold(rt, t)) continue;
    const int target = rt.bound->StateIndex(t.target);
    if (target < 0) {
      WarnOnce(rt.warned, "t:" + t.target, "Animator '" + rt.bound->name + "': transition to missing state '" + t.target + "'");
      continue;
    }
    Enter(rt, target, t.offset);
    // Shows the new state's first pose in this same step; its events wait for the next one.
    SampleCurrent(rt);
    break;
  }
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  AnimatorStateInfo info;
  if (layer > 0) return info;
  // Binding on demand lets const queries work before Awake or right after a controller change.
  EnsureBound(const_cast<Animator&>(*this), *rt_);
  if (!rt_->bound || rt_->state < 0) return info;
  const AnimatorState& s = rt_->bound->states[static_cast<size_t>(rt_->state)];
  info.name = s.name;
  info.normalizedTime = static_cast<float>(rt_->time);
  const double seconds = ClipSeconds(rt_->clipData);
  // Real seconds per pass at the state's speed: 0.5 s at speed 2 gives 0.25. The animator's own
  // speed is left out, and state speed 0 falls back to the clip's length.
  info.length = static_cast<float>(s.speed != 0.0f ? seconds / std::fabs(s.speed) : seconds);
  info.speed = s.speed;
  info.loop = rt_->clipData && rt_->clipData->loop;
  return info;
}

std::vector<AnimatorClipInfo> Animator::GetCurrentAnimatorClipInfo(int layer) const {
  std::vector<AnimatorClipInfo> out;
  if (layer > 0) return out;
  EnsureBound(const_cast<Animator&>(*this), *rt_);
  if (!rt_->bound || rt_->state < 0) return out;
  // Reports the clip in use, which may be an entry clip instead of the state's own.
  if (const AnimationClip* c = rt_->clipData) out.push_back({c->name, c->length, 1.0f});
  return out;
}

bool Animator::HasState(int layer, std::string_view state) const {
  // Reads the controller directly, so no binding is needed.
  return layer <= 0 && controller && controller->StateIndex(state) >= 0;
}

void Animator::SetBool(std::string_view parameter, bool value) {
  EnsureBound(*this, *rt_);
  if (rt_->bound)
    for (size_t i = 0; i < rt_->bound->parameters.size(); ++i)
      if (rt_->bound->parameters[i].name == parameter) {
        rt_->params[i] = value;
        return;
      }
  // Also reached when no controller is set. GetBool uses the same key, so a name is reported once
  // across both.
  WarnOnce(rt_->warned, "p:" + std::string(parameter),
           "Animator on '" + gameObject().name + "': parameter '" + std::string(parameter) + "' does not exist");
}

bool Animator::GetBool(std::string_view parameter) const {
  EnsureBound(const_cast<Animator&>(*this), *rt_);
  if (rt_->bound)
    for (size_t i = 0; i < rt_->bound->parameters.size(); ++i)
      if (rt_->bound->parameters[i].name == parameter) return rt_->params[i];
  WarnOnce(rt_->warned, "p:" + std::string(parameter),
           "Animator on '" + gameObject().name + "': parameter '" + std::string(parameter) + "' does not exist");
  return false;
}

void Animator::Dump(nlohmann::json& out) const {
  const AnimatorStateInfo info = GetCurrentAnimatorStateInfo(0);
  out["controller"] = controller ? nlohmann::json(controller->name) : nlohmann::json(nullptr);
  out["state"] = info.name;
  out["normalizedTime"] = info.normalizedTime;
  out["enabled"] = enabled();
}

}  // namespace qh
