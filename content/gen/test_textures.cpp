/*
 * Paints a square picture in layers: a background, a faint pattern, then a disc, a ring and a
 * number on top. PatternAt only answers whether a point lies in the pattern, and MakeTestTexture
 * hands that answer to the canvas point by point.
 */
#include "content/gen/test_textures.h"

#include <cmath>
#include <string>

#include "content/gen/canvas.h"
#include "content/gen/colour.h"
#include "content/gen/font.h"
#include "engine/core/log.h"

namespace qh::gen {
namespace {

struct Look {
  unsigned base, pattern;
};
// Checks, stripes, dots, bricks and waves, each in its own pair of colours.
constexpr Look kLooks[kTestTextureCount] = {
    {0xE8EEF4, 0x3D6FB6}, {0xFCE9D2, 0xE0752D}, {0xE4F3E0, 0x3E9B4F}, {0xF4E1E6, 0xB8405E}, {0xEDE6F8, 0x6B4FB8},
};

bool PatternAt(int n, float x, float y, float s) {
  const float cell = s / 8.0f;
  switch (n) {
    case 1: return (static_cast<int>(x / cell) + static_cast<int>(y / cell)) % 2 == 0;
    case 2: return static_cast<int>((x + y) / (cell * 0.75f)) % 2 == 0;
    case 3: {
      const float cx = std::fmod(x, cell) - cell / 2, cy = std::fmod(y, cell) - cell / 2;
      // A dot of radius 0.3 cell, as 0.09 is 0.3 squared: 9.6 pixels at size 256, where a cell is
      // 32.
      return cx * cx + cy * cy < cell * cell * 0.09f;
    }
    case 4: {
      const int row = static_cast<int>(y / (cell * 0.5f));
      const float shifted = x + (row % 2 ? cell / 2 : 0.0f);
      // The joints are 2.5 pixels wide at any size, while the bricks scale; odd rows shift by half
      // a brick.
      return std::fmod(y, cell * 0.5f) < 2.5f || std::fmod(shifted, cell) < 2.5f;
    }
    default: {
      const float wave = std::sin(x / s * 6.2831853f * 3.0f) * cell * 0.35f;
      // Near y = 0 the sum can be negative, but the wave's 0.35 cell is less than a band's 0.5, so
      // it truncates to 0 and stays in the first band.
      return static_cast<int>((y + wave) / (cell * 0.5f)) % 2 == 0;
    }
  }
}

}  // namespace

Image MakeTestTexture(int n, int size) {
  if (n < 1 || n > kTestTextureCount) {
    Debug::LogWarning("MakeTestTexture: no test texture " + std::to_string(n) + ", using 1");
    // Must come before the table lookup below, which n indexes.
    n = 1;
  }
  const Look& look = kLooks[n - 1];
  const float s = static_cast<float>(size);
  Canvas canvas(size, size, Rgb(look.base));
  canvas.Shade({0, 0}, {s, s}, [&](glm::vec2 p) { return PatternAt(n, p.x, p.y, s) ? -1.0f : 1.0f; },
               [&](glm::vec2) { return Mix(Rgb(look.base), Rgb(look.pattern), 0.35f); });
  // The number on a disc, readable at any size the plane is drawn.
  canvas.FillDisk({s / 2, s / 2}, s * 0.3f, Rgb(0xFFFFFF, 0.92f));
  canvas.FillRing({s / 2, s / 2}, s * 0.3f, s * 0.03f, Rgb(look.pattern));
  DrawStrokeTextCentred(canvas, std::to_string(n), {s / 2, s / 2}, s * 0.32f, s * 0.05f, Rgb(look.pattern));
  return canvas.ToImage();
}

}  // namespace qh::gen
