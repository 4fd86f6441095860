#pragma once
// The simple clip player (legacy Animation): named clips, one playing at a time, for
// one-shot clips such as "MoneyFlicker". Unlike Animator::Play, Play here starts at once:
// isPlaying() is true right after it. The clip's pose is written at each animator step
// (Animators::StepAll); a non-looping clip stops after writing its last pose. Tracks and
// events work as for the Animator (child paths, colour channels, CallMethod events).
// Dump: "clip" and "isPlaying".
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/core/behaviour.h"

namespace qh {

namespace anim {
class ClipBindings;
}

class Animation : public Behaviour {
  QH_TYPE(Animation)
 public:
  Animation();
  ~Animation() override;

  std::vector<std::shared_ptr<const AnimationClip>> clips;
  std::shared_ptr<const AnimationClip> clip;  // the default clip (Play())
  bool playAutomatically = false;             // plays `clip` when enabled
  float speed = 1.0f;

  // False (with a log line) when there is no such clip.
  bool Play();
  bool Play(std::string_view clipName);
  void Stop();
  bool isPlaying() const { return playing_ != nullptr; }
  bool IsPlaying(std::string_view clipName) const;
  float time() const { return time_; }  // seconds into the playing clip

  // Engine: one step (Animators::StepAll).
  void Step(float dt);

  void OnEnable() override;
  void OnDisable() override;
  void Dump(nlohmann::json& out) const override;

 private:
  const AnimationClip* Find(std::string_view clipName) const;
  std::shared_ptr<const AnimationClip> playing_;
  float time_ = 0.0f;
  bool fresh_ = false;  // started since the last step: events at time 0 still due
  std::unique_ptr<anim::ClipBindings> bindings_;
};

}  // namespace qh
