#pragma once
// Game seconds for a frame, from a backend's real clock: the first frame counts as 1/60 s
// whatever start-up took, and a long frame (a dragged window, a stalled tab) as 0.1 s at
// most, so the game never leaps. Seconds come in whole microseconds: a replay keeps a
// frame's delta in a byte or two and reads it back in the same bits.
#include <algorithm>
#include <cmath>

namespace qh {

class FrameClock {
 public:
  static constexpr double kFirstFrame = 1.0 / 60.0;
  static constexpr double kLongestFrame = 0.1;

  // The game time from the last step (or skip) to `now`, in seconds.
  double Step(double now) {
    const double dt = now - last_;
    last_ = now;
    if (first_) {
      first_ = false;
      return kFirstFrame;
    }
    return std::round(std::clamp(dt, 0.0, kLongestFrame) * 1e6) / 1e6;
  }
  // The time up to `now` is not game time (a hidden page coming back).
  void Skip(double now) { last_ = now; }

 private:
  double last_ = 0.0;
  bool first_ = true;
};

}  // namespace qh
