#include "game/stacked_note.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/det_math.h"
#include "engine/core/game_object.h"

namespace {
// A repeatable spread in [-1, 1]: the stack must look the same in every run, and the play's
// random sources must not be drawn from for looks.
float Spread(std::uint32_t n) {
  n ^= n >> 16;
  n *= 0x7feb352dU;
  n ^= n >> 15;
  n *= 0x846ca68bU;
  n ^= n >> 16;
  return static_cast<float>(n & 0xFFFFU) / 32767.5f - 1.0f;
}
}  // namespace

float StackedNote::YawAt(int index, int bundleSize, float base, float bundleTurn, float noteTurn) {
  const int b = index / std::max(1, bundleSize);
  return base + bundleTurn * Spread(static_cast<std::uint32_t>(b) * 2u + 1u) +
         noteTurn * Spread(static_cast<std::uint32_t>(index) * 2u + 0x9E37u);
}

void StackedNote::Start() {
  const float y = gameObject().transform.localPosition.y;
  const int index = qh::dmath::ClampToInt(std::round(y / std::max(1e-6f, step)), 0, 1 << 20);
  gameObject().transform.SetLocalEulerAngles({0.0f, YawAt(index, bundle, baseYaw, bundleYaw, noteYaw), 0.0f});
}
