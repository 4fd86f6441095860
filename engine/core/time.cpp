#include "engine/core/time.h"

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
}

void Reset() {
  now = 0.0;
  delta = 0.0;
  frames = 0;
}

}  // namespace qh::Time
