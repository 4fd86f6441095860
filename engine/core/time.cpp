/*
 * Keeps a game clock that stands still while paused and a run clock that does not, both moved once
 * per frame by BeginFrame. Every change of the game clock or frame count is also handed to
 * Routines::SetClock.
 */
#include "engine/core/time.h"

#include "engine/routine/routine.h"

namespace qh::Time {
namespace {
double now = 0.0;
double delta = 0.0;
double unscaledNow = 0.0;
double unscaledDelta = 0.0;
int frames = 0;
}  // namespace

float time() { return static_cast<float>(now); }
double timeAsDouble() { return now; }
float deltaTime() { return static_cast<float>(delta); }
int frameCount() { return frames; }
double unscaledTime() { return unscaledNow; }
float unscaledDeltaTime() { return static_cast<float>(unscaledDelta); }

void BeginFrame(double dt, bool paused) {
  // The first frame is at time 0; later frames advance by their delta.
  unscaledDelta = frames > 0 ? dt : 0.0;
  unscaledNow += unscaledDelta;
  delta = paused ? 0.0 : unscaledDelta;
  now += delta;
  // Counted after the test above, so the first frame drops its dt and then reads as frame 1.
  ++frames;
  Routines::SetClock(frames, now);
}

void Reset() {
  now = 0.0;
  delta = 0.0;
  unscaledNow = 0.0;
  unscaledDelta = 0.0;
  frames = 0;
  Routines::SetClock(frames, now);
}

void SetClock(double time, double unscaledTime, int frameCount) {
  now = time;
  unscaledNow = unscaledTime;
  // No time passes at the jump itself; the next BeginFrame sets both deltas again.
  delta = unscaledDelta = 0.0;
  frames = frameCount;
  Routines::SetClock(frames, now);
}

}  // namespace qh::Time
