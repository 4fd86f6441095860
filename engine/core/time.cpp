#include "engine/core/time.h"

#include "engine/routine/routine.h"

namespace qh::Time {
namespace {
double now = 0.0;
double delta = 0.0;
int frames = 0;
}  // namespace

float time() { return static_cast<float>(now); }
double timeAsDouble() { return now; }
float deltaTime() { return static_cast<float>(delta); }
int frameCount() { return frames; }

void BeginFrame(double dt) {
  // The first frame is at time 0; later frames advance by their delta.
  if (frames > 0) now += dt;
  delta = frames > 0 ? dt : 0.0;
  ++frames;
  Routines::SetClock(frames, now);
}

void Reset() {
  now = 0.0;
  delta = 0.0;
  frames = 0;
  Routines::SetClock(frames, now);
}

}  // namespace qh::Time
