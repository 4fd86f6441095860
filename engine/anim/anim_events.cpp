// Animation events and clip-time wrapping (declared in clip_binding.h).
#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/anim/clip_binding.h"
#include "engine/core/behaviour.h"
#include "engine/core/det_math.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace qh::anim {
namespace {
// Bounds the work of one FireEvents call: when a step spans more loops, last is cut to first + 64
// and events of later passes are dropped.
constexpr int kMaxLoopsPerStep = 64;

// Returns whether the object is still active after the handlers ran, not whether one answered;
// FireEvents stops on false.
bool Call(GameObject& object, const AnimationClip& clip, const std::string& method) {
  // The copied shared pointers keep each component alive while a handler changes the object's
  // components.
  std::vector<std::shared_ptr<Component>> components = object.components();
  bool answered = false;
  for (auto& c : components) {
    auto* b = dynamic_cast<Behaviour*>(c.get());
    if (!b || !b->alive() || !b->isActiveAndEnabled()) continue;
    if (b->CallMethod(method)) answered = true;
  }
  if (!answered)
    Debug::LogWarning("AnimationEvent '" + method + "' of clip '" + clip.name + "' on '" + object.name +
                      "' has no receiver");
  return object.activeInHierarchy();
}
}  // namespace

float ClipTime(const AnimationClip& clip, double unwrapped) {
  const double len = clip.length;
  if (len <= 0.0) return 0.0f;
  if (!clip.loop) return static_cast<float>(std::clamp(unwrapped, 0.0, len));
  double t = std::fmod(unwrapped, len);
  // fmod keeps the sign: with length 1, -0.25 stays -0.25 and becomes 0.75 here.
  if (t < 0.0) t += len;
  return static_cast<float>(t);
}

bool FireEvents(GameObject& object, const AnimationClip& clip, double from, double to, bool includeStart) {
  if (clip.events.empty() || to < from || (to == from && !includeStart)) return true;
  // Keeps the object alive through handlers that may destroy it, since Call still reads it
  // afterwards.
  auto keep = object.shared_from_this();
  const double len = clip.length;
  const bool loops = clip.loop && len > 0.0;
  // Loop counts as int on every build (long is 32 bits in the browser, 64 on the desktop).
  constexpr int kLoopBound = 1 << 29;
  // Index of the pass holding `from`: with length 1, 2.5 to 4.1 visits passes 2 to 4.
  const int first = loops ? dmath::ClampToInt(std::floor(from / len), -kLoopBound, kLoopBound) : 0;
  int last = loops ? dmath::ClampToInt(std::floor(to / len), -kLoopBound, kLoopBound) : 0;
  if (last - first > kMaxLoopsPerStep) last = first + kMaxLoopsPerStep;
  std::vector<AnimationEvent> events = clip.events;
  // Stable, so events with equal times fire in the clip's order.
  std::stable_sort(events.begin(), events.end(), [](auto& a, auto& b) { return a.time < b.time; });
  for (int k = first; k <= last; ++k) {
    for (const AnimationEvent& e : events) {
      const double t = static_cast<double>(k) * len + e.time;
      // Excluding `from` stops an event exactly on a step boundary from firing twice.
      const bool after = includeStart ? t >= from : t > from;
      if (!after || t > to) continue;
      if (!Call(object, clip, e.method)) return false;
    }
  }
  return true;
}

}  // namespace qh::anim
