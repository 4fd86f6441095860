#pragma once
// The Animator: plays the states of a shared AnimatorController on its object.
//
// Semantics the game relies on (tests/engine/anim):
// - Play(state) is a request: it takes effect at the next animator step
//   (Animators::StepAll, frame-loop step 7, after Update and routines), so a state query
//   later in the same Update still sees the old state. The last request of a frame wins.
// - Playing the state that is already current does not restart it; an explicit
//   normalizedTime does (Play("Grab", 0, 0.0f)). An unknown state is logged and ignored.
// - Normalised time = seconds in the state * |state speed| / clip length, and keeps
//   growing past 1 for finished non-looping states and looping ones alike (a looping
//   clip wraps its pose, not the number). A state without a clip, or with a clip of
//   length 0, counts as a 1-second state (its clip's pose, if any, is the one at time 0).
// - At each step: pending request, then time += dt * animator speed * state speed, then
//   the clip's pose and events, then the current state's transitions (see
//   animator_controller.h). The state entered by a request advances in the same step.
// - OnEnable (switching the component or its object off and on) returns the animator to
//   its default state at time 0 with default parameters, before any pending Play.
// - Assigning or replacing `controller` binds it at the next step or query: default
//   state, default parameters, and the rest values of every animated property.
// - Writing: each step writes the channels the current clip keys. When a state is entered
//   whose clip does not key a channel that some clip of the controller keys, that channel
//   is put back once to the rest value it had when the controller was bound (Unity's
//   "write defaults"). Rotation channels write the keyed axes over the rest euler angles.
// - One layer: layer 0 (or -1 for "the default layer"); other layers read as empty.
// Dump: "state" and "normalizedTime".
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/behaviour.h"

namespace qh {

struct AnimatorStateInfo {
  std::string name;            // empty when there is no controller or no state
  float normalizedTime = 0.0f;  // grows past 1, see above
  float length = 0.0f;          // seconds one pass of the state takes: clip length / |state speed|
  float speed = 1.0f;           // the state's speed
  bool loop = false;
  bool IsName(std::string_view stateName) const { return !name.empty() && name == stateName; }
};

struct AnimatorClipInfo {
  std::string clipName;
  float clipLength = 0.0f;
  float weight = 1.0f;
};

class Animator : public Behaviour {
  QH_TYPE(Animator)
 public:
  Animator();
  ~Animator() override;

  std::shared_ptr<const AnimatorController> controller;
  float speed = 1.0f;  // multiplies every state's speed

  void Play(std::string_view state, int layer = -1,
            float normalizedTime = std::numeric_limits<float>::quiet_NaN());
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
  std::vector<AnimatorClipInfo> GetCurrentAnimatorClipInfo(int layer) const;
  bool HasState(int layer, std::string_view state) const;
  int layerCount() const { return 1; }

  // Unknown parameters are logged (once per name) and read as false.
  void SetBool(std::string_view parameter, bool value);
  bool GetBool(std::string_view parameter) const;

  // Engine: one animator step (Animators::StepAll calls it for every active, enabled animator).
  void Step(float dt);

  void Awake() override;
  void OnEnable() override;
  void Dump(nlohmann::json& out) const override;

  struct Runtime;  // the playing state; animator.cpp

 private:
  std::unique_ptr<Runtime> rt_;
};

}  // namespace qh
