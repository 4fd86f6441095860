#pragma once
// Animator controllers as data tables, after DOOM's state tables: each state names its
// clip, its speed and where it may go next. Build them once (content/) and share them:
//
//   auto c = std::make_shared<AnimatorController>();
//   c->name = "Hand";
//   c->parameters = {{"Cut", false}};
//   c->states = {
//     {"HandIdle", idleClip, 1.0f, {{"HandCut", std::nullopt, {{"Cut", true}}}}},
//     {"HandGrab", grabClip, 1.0f, {{"HandIdle", 1.0f, {}}}},   // back to idle when the grab ends
//     {"HandCut", cutClip},
//   };
//   c->defaultState = "HandIdle";
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_clip.h"

namespace qh {

struct AnimatorCondition {
  std::string parameter;  // a bool parameter of the controller
  bool value = true;      // the transition may fire while the parameter equals this
};

// Evaluated at every animator step, after the state's time has advanced. Fires when the
// exit time (if any) has been reached - normalised time >= exitTime - and every condition
// holds. A transition with neither an exit time nor conditions never fires. The first
// transition of the state that may fire wins; one transition per step. Instant (no blend):
// the target state starts at normalised time `offset`.
struct AnimatorTransition {
  std::string target;
  std::optional<float> exitTime;
  std::vector<AnimatorCondition> conditions;
  float offset = 0.0f;
};

// Entered straight from the state `from` (by Play or a transition), `state` plays `clip`
// instead of its own: the same state, but its motion continues the pose it comes from.
struct AnimatorEntryClip {
  std::string state;
  std::string from;
  std::shared_ptr<const AnimationClip> clip;
};

struct AnimatorState {
  std::string name;
  std::shared_ptr<const AnimationClip> clip;  // null: an empty state of length 0 (holds the pose)
  float speed = 1.0f;
  std::vector<AnimatorTransition> transitions;
};

struct AnimatorParameter {
  std::string name;
  bool defaultValue = false;
};

struct AnimatorController {
  std::string name;
  std::vector<AnimatorState> states;
  std::string defaultState;  // empty: the first state
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorEntryClip> entryClips;

  const AnimatorState* FindState(std::string_view stateName) const;
  int StateIndex(std::string_view stateName) const;  // -1 when absent
  int DefaultStateIndex() const;                     // -1 when there are no states
};

}  // namespace qh
