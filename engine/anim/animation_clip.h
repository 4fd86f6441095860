#pragma once
// Animation clips as data: tracks of linear keys on transform and colour channels of an
// object (or of a child, by path), and events that call a named method.
//
//   auto clip = std::make_shared<AnimationClip>();
//   clip->name = "KnifeCut"; clip->length = 0.25f;
//   clip->Key("Blade", AnimChannel::PositionY, 0.0f, 3.0f).Key("Blade", AnimChannel::PositionY, 0.25f, 0.0f);
//   clip->events.push_back({0.25f, "OnCutLanded"});
#include <string>
#include <string_view>
#include <vector>

namespace qh {

enum class AnimChannel {
  PositionX, PositionY, PositionZ,  // localPosition
  RotationX, RotationY, RotationZ,  // local rotation as euler degrees (Transform::SetLocalEulerAngles order)
  ScaleX, ScaleY, ScaleZ,           // localScale
  ColorR, ColorG, ColorB, ColorA,   // every AnimatedColor component of the target object
};
inline constexpr int kAnimChannelCount = 13;
std::string_view AnimChannelName(AnimChannel channel);  // "localPosition.x", "color.a"...

struct Keyframe {
  float time = 0.0f;  // seconds from the clip's start
  float value = 0.0f;
};

struct AnimationTrack {
  std::string path;  // target: child path relative to the animated object ("" = the object itself)
  AnimChannel channel = AnimChannel::PositionX;
  std::vector<Keyframe> keys;  // sorted by time; linear between keys, held before the first and after the last
  float Evaluate(float time) const;
};

struct AnimationEvent {
  float time = 0.0f;   // seconds from the clip's start
  std::string method;  // called with Behaviour::CallMethod on the behaviours of the animated object
};

struct AnimationClip {
  std::string name;
  float length = 1.0f;  // seconds
  bool loop = false;
  std::vector<AnimationTrack> tracks;
  std::vector<AnimationEvent> events;

  // Appends a key to the track of (path, channel), creating the track; keeps keys sorted.
  AnimationClip& Key(std::string_view path, AnimChannel channel, float time, float value);
};

}  // namespace qh
