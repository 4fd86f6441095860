/*
 * Builds and evaluates keyframe tracks and names their channels. Key inserts in time order, which
 * Evaluate relies on for its binary search and linear blend.
 */
#include "engine/anim/animation_clip.h"

#include <algorithm>

namespace qh {

std::string_view AnimChannelName(AnimChannel channel) {
  // Indexed by the enum value, so the order must match AnimChannel.
  static constexpr std::string_view names[kAnimChannelCount] = {
      "localPosition.x", "localPosition.y", "localPosition.z", "localEulerAngles.x", "localEulerAngles.y",
      "localEulerAngles.z", "localScale.x", "localScale.y", "localScale.z", "color.r", "color.g", "color.b", "color.a"};
  const int i = static_cast<int>(channel);
  return i >= 0 && i < kAnimChannelCount ? names[i] : std::string_view("?");
}

float AnimationTrack::Evaluate(float time) const {
  if (keys.empty()) return 0.0f;
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  // Time now lies strictly between the first and last key, so hi has a predecessor. Keys (0, 3)
  // and (0.25, 0) at time 0.1 give f = 0.4 and the value 1.8.
  auto hi = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
  auto lo = hi - 1;
  const float span = hi->time - lo->time;
  if (span <= 0.0f) return hi->value;
  const float f = (time - lo->time) / span;
  return lo->value + (hi->value - lo->value) * f;
}

AnimationClip& AnimationClip::Key(std::string_view path, AnimChannel channel, float time, float value) {
  auto it = std::find_if(tracks.begin(), tracks.end(),
                         [&](const AnimationTrack& t) { return t.path == path && t.channel == channel; });
  if (it == tracks.end()) {
    tracks.push_back({std::string(path), channel, {}});
    it = tracks.end() - 1;
  }
  // A key at an existing time goes after the older one, so the value jumps there.
  auto pos = std::upper_bound(it->keys.begin(), it->keys.end(), time,
                              [](float t, const Keyframe& k) { return t < k.time; });
  it->keys.insert(pos, Keyframe{time, value});
  return *this;
}

}  // namespace qh
