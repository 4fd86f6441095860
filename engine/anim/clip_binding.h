#pragma once
// Engine-internal: what a set of clips animates below one animated object, resolved once
// (child paths to objects), and the writing of a clip's pose at a time. Shared by the
// Animator and the Animation clip player.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/anim/animation_clip.h"
#include "engine/core/color.h"
#include "engine/core/object.h"

namespace qh {
class GameObject;
}

namespace qh::anim {

class ClipBindings {
 public:
  // Resolves every (path, channel) that the clips key below root and records the current
  // values as rest values. Paths with no object are logged once (owner names the logger).
  void Bind(GameObject& root, const std::vector<const AnimationClip*>& clips, const std::string& owner);
  void Clear();
  bool empty() const { return clips_.empty(); }
  // The index of a bound clip, -1 when it is not one of them.
  int IndexOf(const AnimationClip* clip) const;
  // Writes the pose of bound clip `clip` at clip time `time` (seconds, within its length).
  void Sample(int clip, float time);
  // Writes the rest value of every binding that bound clip `clip` does not key (-1: all).
  void WriteRestExcept(int clip);

 private:
  struct Target {
    Ref<GameObject> object;
    glm::vec3 euler{0.0f};
    bool rotationDirty = false;
    Color color{1.0f};
    unsigned colorMask = 0;
  };
  struct Binding {
    int target = -1;
    AnimChannel channel = AnimChannel::PositionX;
    float rest = 0.0f;
  };
  struct ClipMap {
    const AnimationClip* clip = nullptr;
    std::vector<std::pair<int, int>> tracks;  // (track index, binding index)
    std::vector<char> keyed;                  // per binding
  };
  int TargetFor(GameObject* object);
  int BindingFor(int target, AnimChannel channel);
  void Resolve();  // live_ <- each target's object (null when destroyed), once per write pass
  void Write(const Binding& b, float value);
  void Flush();

  std::vector<Target> targets_;
  std::vector<Binding> bindings_;
  std::vector<ClipMap> clips_;
  std::vector<GameObject*> live_;
};

// Calls the events of clip whose times lie in (from, to] seconds of unwrapped clip time
// ([from, to] when includeStart); a looping clip's events recur every length. Each event
// calls CallMethod on the active, enabled behaviours of object; an event nobody answers is
// logged. Returns false when the object stopped being active during the calls.
bool FireEvents(GameObject& object, const AnimationClip& clip, double from, double to, bool includeStart);

// Clip time (seconds) for an unwrapped time: wrapped for looping clips, clamped otherwise.
float ClipTime(const AnimationClip& clip, double unwrapped);

}  // namespace qh::anim
