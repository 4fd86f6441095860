/*
 * Turns clip tracks into indexed bindings on scene objects and writes poses through them. Bind
 * resolves paths and records rest values; afterwards Sample writes a clip's keyed channels and
 * WriteRestExcept puts the others back. Both refresh the object pointers, then send values through
 * Write, which sets position and scale at once but collects rotation and colour per target until
 * Flush applies them.
 */
#include "engine/anim/clip_binding.h"

#include "engine/anim/animated_color.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace qh::anim {
namespace {
enum class Kind { Position, Rotation, Scale, Color };
// Relies on the order of AnimChannel: 0-2 position, 3-5 rotation, 6-8 scale, 9 and up colour.
// Channel 7 is Scale with axis 1; channel 10 is Color with component 1.
Kind KindOf(AnimChannel c) {
  const int i = static_cast<int>(c);
  if (i < 3) return Kind::Position;
  if (i < 6) return Kind::Rotation;
  if (i < 9) return Kind::Scale;
  return Kind::Color;
}
int AxisOf(AnimChannel c) {
  const int i = static_cast<int>(c);
  return i < 9 ? i % 3 : i - 9;
}
const AnimatedColor* FirstColor(const GameObject& o) {
  for (auto& c : o.components())
    if (auto* a = dynamic_cast<const AnimatedColor*>(c.get()); a && c->alive()) return a;
  return nullptr;
}
}  // namespace

void ClipBindings::Clear() {
  targets_.clear();
  bindings_.clear();
  clips_.clear();
}

// One Target per object, shared by all clips, so rotation axes keyed by separate tracks meet in
// the same euler triple.
int ClipBindings::TargetFor(GameObject* object) {
  for (size_t i = 0; i < targets_.size(); ++i)
    if (targets_[i].object.get() == object) return static_cast<int>(i);
  Target t;
  t.object.reset(object);
  t.euler = object->transform.localEulerAngles();
  if (const AnimatedColor* c = FirstColor(*object)) t.color = c->GetAnimatedColor();
  targets_.push_back(t);
  return static_cast<int>(targets_.size() - 1);
}

int ClipBindings::BindingFor(int target, AnimChannel channel) {
  for (size_t i = 0; i < bindings_.size(); ++i)
    if (bindings_[i].target == target && bindings_[i].channel == channel) return static_cast<int>(i);
  const Target& t = targets_[static_cast<size_t>(target)];
  GameObject& o = *t.object.get();
  const int axis = AxisOf(channel);
  float rest = 0.0f;
  switch (KindOf(channel)) {
    case Kind::Position: rest = o.transform.localPosition[axis]; break;
    case Kind::Rotation: rest = t.euler[axis]; break;
    case Kind::Scale: rest = o.transform.localScale[axis]; break;
    case Kind::Color: rest = t.color[axis]; break;
  }
  // The rest value is read only when the binding is first created, so Bind must run before a pose
  // is written.
  bindings_.push_back({target, channel, rest});
  return static_cast<int>(bindings_.size() - 1);
}

void ClipBindings::Bind(GameObject& root, const std::vector<const AnimationClip*>& clips, const std::string& owner) {
  Clear();
  // A null clip still gets an empty map, which keeps clips_ indices in step with the list passed
  // in. The clips are held as raw pointers and must outlive the bindings.
  for (const AnimationClip* clip : clips) {
    ClipMap map;
    map.clip = clip;
    if (clip) {
      for (size_t ti = 0; ti < clip->tracks.size(); ++ti) {
        const AnimationTrack& track = clip->tracks[ti];
        GameObject* target = track.path.empty() ? &root : root.FindChild(track.path);
        if (!target) {
          Debug::LogWarning(owner + " on '" + root.name + "': clip '" + clip->name + "' animates '" + track.path +
                            "', which is not there");
          continue;
        }
        map.tracks.emplace_back(static_cast<int>(ti), BindingFor(TargetFor(target), track.channel));
      }
    }
    clips_.push_back(std::move(map));
  }
  // Needs the final binding count, hence a second pass: if clip A keys bindings 0 and 1 and clip B
  // keys 1 and 2, the flags become 1,1,0 and 0,1,1.
  for (ClipMap& map : clips_) {
    map.keyed.assign(bindings_.size(), 0);
    for (auto& [track, binding] : map.tracks) map.keyed[static_cast<size_t>(binding)] = 1;
  }
}

int ClipBindings::IndexOf(const AnimationClip* clip) const {
  for (size_t i = 0; i < clips_.size(); ++i)
    if (clips_[i].clip == clip) return static_cast<int>(i);
  return -1;
}

void ClipBindings::Resolve() {
  live_.resize(targets_.size());
  for (size_t i = 0; i < targets_.size(); ++i) live_[i] = targets_[i].object.get();
}

void ClipBindings::Write(const Binding& b, float value) {
  Target& t = targets_[static_cast<size_t>(b.target)];
  GameObject* o = live_[static_cast<size_t>(b.target)];
  if (!o) return;
  const int axis = AxisOf(b.channel);
  switch (KindOf(b.channel)) {
    case Kind::Position: o->transform.localPosition[axis] = value; break;
    case Kind::Scale: o->transform.localScale[axis] = value; break;
    // Only the one axis changes here: with euler (10, 20, 30) and a key of 45 on Y, Flush sets
    // (10, 45, 30) in one call.
    case Kind::Rotation:
      t.euler[axis] = value;
      t.rotationDirty = true;
      break;
    case Kind::Color:
      t.color[axis] = value;
      t.colorMask |= 1u << axis;
      break;
  }
}

void ClipBindings::Flush() {
  for (size_t i = 0; i < targets_.size(); ++i) {
    Target& t = targets_[i];
    GameObject* o = live_[i];
    if (o && t.rotationDirty) o->transform.SetLocalEulerAngles(t.euler);
    if (o && t.colorMask) {
      for (auto& c : o->components()) {
        auto* a = dynamic_cast<AnimatedColor*>(c.get());
        if (!a || !c->alive()) continue;
        Color now = a->GetAnimatedColor();
        // Only masked components are replaced, so a clip that keys just component 3 (mask 8)
        // leaves each component's own other three values alone.
        for (int i = 0; i < 4; ++i)
          if (t.colorMask & (1u << i)) now[i] = t.color[i];
        a->SetAnimatedColor(now);
      }
    }
    // Cleared even when the object is gone, so nothing stale carries over into the next pass.
    t.rotationDirty = false;
    t.colorMask = 0;
  }
}

void ClipBindings::Sample(int clip, float time) {
  // An index of -1, as IndexOf gives for an unbound clip, writes nothing.
  if (clip < 0 || clip >= static_cast<int>(clips_.size())) return;
  const ClipMap& map = clips_[static_cast<size_t>(clip)];
  Resolve();
  for (auto& [track, binding] : map.tracks)
    Write(bindings_[static_cast<size_t>(binding)], map.clip->tracks[static_cast<size_t>(track)].Evaluate(time));
  Flush();
}

void ClipBindings::WriteRestExcept(int clip) {
  const ClipMap* map = clip >= 0 && clip < static_cast<int>(clips_.size()) ? &clips_[static_cast<size_t>(clip)] : nullptr;
  bool any = false;
  Resolve();
  for (size_t i = 0; i < bindings_.size(); ++i) {
    if (map && map->keyed[i]) continue;
    Write(bindings_[i], bindings_[i].rest);
    any = true;
  }
  if (any) Flush();
}

}  // namespace qh::anim
