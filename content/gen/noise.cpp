/*
 * Turns integer lattice coordinates and a seed into repeatable pseudo-random values, and builds
 * smooth and cellular noise from them. ValueNoise and Worley wrap coordinates before hashing, so
 * both edges of a period see the same values, and Fbm stacks octaves of ValueNoise. Rng instead
 * carries its own state, so its results depend on the order of calls.
 */
#include "content/gen/noise.h"

#include <cmath>

namespace qh::gen {

std::uint32_t Hash(std::uint32_t x) {
  // lowbias32: good avalanche for a few operations.
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

std::uint32_t Hash(int x, int y, std::uint32_t seed) {
  return Hash(static_cast<std::uint32_t>(x) * 0x8da6b343U + static_cast<std::uint32_t>(y) * 0xd8163841U +
              seed * 0xcb1ab31fU);
}

// Dropping 8 bits leaves 24, which a float holds exactly, so the largest result is
// 16777215/16777216 and never rounds up to 1.
float Hash01(int x, int y, std::uint32_t seed) { return (Hash(x, y, seed) >> 8) * (1.0f / 16777216.0f); }

namespace {

int Wrap(int i, int p) {
  // Lattice points are almost always within a period of the picture: skip the division.
  if (i >= 0 && i < p) return i;
  if (i >= p && i < 2 * p) return i - p;
  if (i < 0 && i >= -p) return i + p;
  // The remainder takes the sign of i: with p = 4, -9 gives -1, which is lifted to 3.
  const int r = i % p;
  return r < 0 ? r + p : r;
}

// Slope and curvature are zero at 0 and 1, so neighbouring cells join without a visible crease.
float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

}  // namespace

float ValueNoise(float x, float y, int px, int py, std::uint32_t seed) {
  if (px < 1) px = 1;
  if (py < 1) py = 1;
  const float fx = std::floor(x), fy = std::floor(y);
  const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  const float tx = Fade(x - fx), ty = Fade(y - fy);
  const int x0 = Wrap(ix, px), x1 = Wrap(ix + 1, px);
  const int y0 = Wrap(iy, py), y1 = Wrap(iy + 1, py);
  const float a = Hash01(x0, y0, seed), b = Hash01(x1, y0, seed);
  const float c = Hash01(x0, y1, seed), d = Hash01(x1, y1, seed);
  const float top = a + (b - a) * tx;
  const float bottom = c + (d - c) * tx;
  return top + (bottom - top) * ty;
}

float Fbm(float x, float y, int px, int py, int octaves, std::uint32_t seed, float gain) {
  float sum = 0, amp = 1, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += amp * ValueNoise(x, y, px, py, seed + static_cast<std::uint32_t>(o) * 1013u);
    norm += amp;
    amp *= gain;
    x *= 2.0f;
    y *= 2.0f;
    // The period must double along with the coordinates, so that each octave still repeats over
    // the same stretch of the original input.
    px *= 2;
    py *= 2;
  }
  return norm > 0 ? sum / norm : 0.0f;
}

Cell Worley(float x, float y, int period, std::uint32_t seed, float jitter) {
  if (period < 1) period = 1;
  const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  Cell c;
  float d1 = 1e18f, d2 = 1e18f;  // squared, rooted once at the end
  std::uint32_t nearest = 0;
  for (int dy = -1; dy <= 1; ++dy) {
    const int cy = iy + dy, wy = Wrap(cy, period);
    for (int dx = -1; dx <= 1; ++dx) {
      const int cx = ix + dx;
      const std::uint32_t h = Hash(Wrap(cx, period), wy, seed);
      // The hash uses the wrapped cell but the position uses the unwrapped one, which keeps
      // distances right across the seam. A jitter of 0.9 puts the point between 0.05 and 0.95 of
      // its cell.
      const float px = cx + 0.5f + jitter * (((h & 0xffff) / 65535.0f) - 0.5f);
      const float py = cy + 0.5f + jitter * (((h >> 16) / 65535.0f) - 0.5f);
      const float d = (px - x) * (px - x) + (py - y) * (py - y);
      if (d < d1) {
        d2 = d1;
        d1 = d;
        nearest = h;
      } else if (d < d2) {
        d2 = d;
      }
    }
  }
  c.f1 = std::sqrt(d1);
  c.f2 = std::sqrt(d2);
  c.id = Hash(nearest);
  return c;
}

std::uint32_t Rng::Next() {
  // xorshift32 on a non-zero state.
  if (s_ == 0) s_ = 0x6d2b79f5u;
  s_ ^= s_ << 13;
  s_ ^= s_ >> 17;
  s_ ^= s_ << 5;
  return s_;
}

float Rng::Uniform() { return (Next() >> 8) * (1.0f / 16777216.0f); }

}  // namespace qh::gen
