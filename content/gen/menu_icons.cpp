/*
 * Draws the menu's icons in white, and a coloured on/off switch, at a requested pixel size. Each
 * function limits the size, opens a canvas, places its shapes as fractions of that size with y
 * growing downward, and returns the canvas as an image. Outlines without a ready-made canvas call
 * go to Fill as distance functions, negative inside, where the larger of two distances keeps only
 * their overlap. In the lock the order matters, since it cuts into what is already drawn.
 */
#include "content/gen/menu_icons.h"

#include <algorithm>
#include <cmath>

#include "content/gen/canvas.h"

namespace qh::gen {
namespace {

const glm::vec4 kWhite(1.0f);

// Keeps a zero or negative size from reaching the canvas. The image returned can therefore differ
// in size from the one asked for.
int Clamp(int size) { return std::clamp(size, 8, 1024); }

}  // namespace

Image MakeGearIcon(int size) {
  size = Clamp(size);
  Canvas c(size, size);
  const float s = static_cast<float>(size);
  const glm::vec2 centre(0.5f * s);
  const float body = 0.33f * s, tooth = 0.13f * s, hole = 0.14f * s;
  c.Fill(glm::vec2(0.0f), glm::vec2(s), [&](glm::vec2 p) {
    const glm::vec2 d = p - centre;
    const float r = glm::length(d);
    // The angle jumps from pi to -pi on the left side, but cos(8a) is equal at both, so no seam
    // shows.
    const float a = std::atan2(d.y, d.x);
    // Eight flat-topped teeth: a square wave in angle, softened so the corners stay round.
    const float wave = std::clamp(2.2f * std::cos(8.0f * a) + 0.4f, -1.0f, 1.0f);
    // A wave of -1 gives the gap radius 0.33 s and +1 the tooth radius 0.46 s; for size 100 that
    // is 33 and 46 of the 50 available.
    const float outer = body + tooth * 0.5f * (wave + 1.0f);
    return std::max(r - outer, hole - r);
  }, kWhite);
  return c.ToImage();
}

Image MakeCrossIcon(int size) {
  size = Clamp(size);
  Canvas c(size, size);
  const float s = static_cast<float>(size), m = 0.28f * s, w = 0.13f * s;
  c.StrokeLine({m, m}, {s - m, s - m}, w, kWhite);
  c.StrokeLine({s - m, m}, {m, s - m}, w, kWhite);
  return c.ToImage();
}

Image MakeLockIcon(int size) {
  size = Clamp(size);
  Canvas c(size, size);
  const float s = static_cast<float>(size);
  c.FillRing({0.5f * s, 0.40f * s}, 0.18f * s, 0.08f * s, kWhite);
  c.FillRoundedRect({0.22f * s, 0.42f * s}, {0.78f * s, 0.86f * s}, 0.08f * s, kWhite);
  // The keyhole, cut out.
  Canvas hole(size, size);
  // The keyhole is drawn on its own canvas and its alpha then scales down the lock's. Partly
  // covered edge pixels thus stay soft, and the body must already be filled.
  hole.FillDisk({0.5f * s, 0.60f * s}, 0.06f * s, kWhite);
  hole.FillRect({0.475f * s, 0.60f * s}, {0.525f * s, 0.74f * s}, kWhite);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) c.At(x, y).a *= 1.0f - hole.At(x, y).a;
  // The shackle only above the body.
  for (int y = static_cast<int>(0.42f * s); y < size; ++y)
    for (int x = 0; x < size; ++x)
      if (x < 0.22f * s || x > 0.78f * s) c.At(x, y).a = 0.0f;
  return c.ToImage();
}

Image MakeTickIcon(int size) {
  size = Clamp(size);
  Canvas c(size, size);
  const float s = static_cast<float>(size);
  // The middle point has the largest y, so it is the bottom corner of the tick.
  c.StrokePolyline({{0.22f * s, 0.52f * s}, {0.42f * s, 0.72f * s}, {0.78f * s, 0.30f * s}}, 0.14f * s, kWhite);
  return c.ToImage();
}

Image MakeTrophyIcon(int size) {
  size = Clamp(size);
  Canvas c(size, size);
  const float s = static_cast<float>(size);
  // Cup, handles, stem and base.
  c.Fill(glm::vec2(0.0f), glm::vec2(s), [&](glm::vec2 p) {
    // The ellipse is centred on the rim, and the second distance cuts away its upper half, leaving
    // a bowl from y = 0.20 s to 0.60 s.
    const float cup = SdEllipse(p, {0.5f * s, 0.20f * s}, {0.26f * s, 0.40f * s});
    return std::max(cup, 0.20f * s - p.y);
  }, kWhite);
  c.FillRing({0.25f * s, 0.33f * s}, 0.09f * s, 0.045f * s, kWhite);
  c.FillRing({0.75f * s, 0.33f * s}, 0.09f * s, 0.045f * s, kWhite);
  // Starts 0.05 s above the bottom of the bowl, because the bowl is curved there and a stem that
  // only touched it would leave gaps at the sides.
  c.FillRect({0.45f * s, 0.55f * s}, {0.55f * s, 0.74f * s}, kWhite);
  c.FillRoundedRect({0.30f * s, 0.74f * s}, {0.70f * s, 0.86f * s}, 0.03f * s, kWhite);
  return c.ToImage();
}

Image MakeSpeakerIcon(int size) {
  size = Clamp(size);
  Canvas c(size, size);
  const float s = static_cast<float>(size);
  c.FillPolygon({{0.14f * s, 0.38f * s}, {0.32f * s, 0.38f * s}, {0.54f * s, 0.18f * s}, {0.54f * s, 0.82f * s},
                 {0.32f * s, 0.62f * s}, {0.14f * s, 0.62f * s}},
                kWhite);
  for (float r : {0.16f, 0.28f}) {
    const glm::vec2 centre(0.54f * s, 0.5f * s);
    c.Fill(glm::vec2(0.0f), glm::vec2(s), [&](glm::vec2 p) {
      const glm::vec2 d = p - centre;
      // Each arc is 0.07 s thick. For size 100 they cover radii 12.5 to 19.5 and 24.5 to 31.5,
      // which leaves a gap of 5 between them.
      const float ring = std::abs(glm::length(d) - r * s) - 0.035f * s;
      // Only the arc on the right, about 50 degrees either side.
      return std::max(ring, 0.6f * std::abs(d.y) - d.x);
    }, kWhite);
  }
  return c.ToImage();
}

Image MakeNoteIcon(int size) {
  size = Clamp(size);
  Canvas c(size, size);
  const float s = static_cast<float>(size);
  c.FillEllipse({0.36f * s, 0.74f * s}, {0.15f * s, 0.11f * s}, kWhite);
  // The stem overlaps the right side of the head and ends level with its centre, so the two read
  // as one shape.
  c.FillRect({0.45f * s, 0.18f * s}, {0.53f * s, 0.74f * s}, kWhite);
  c.FillPolygon({{0.45f * s, 0.16f * s}, {0.80f * s, 0.28f * s}, {0.80f * s, 0.42f * s}, {0.53f * s, 0.32f * s}},
                kWhite);
  return c.ToImage();
}

Image MakeSwitchFace(bool on, int height) {
  // The limit is half that of the icons because the width is twice the height, so it too stops at
  // 1024.
  height = std::clamp(height, 8, 512);
  const int width = height * 2;
  Canvas c(width, height);
  const float w = static_cast<float>(width), h = static_cast<float>(height), r = 0.5f * h;
  c.FillRoundedRect({0.0f, 0.0f}, {w, h}, r, on ? Rgb(0x34B35A) : Rgb(0xB9B4AC));
  const glm::vec2 knob(on ? w - r : r, r);
  // The shadow goes first so that the knob covers most of it. At height 100 it has radius 40 and
  // is centred 6 lower than the knob, whose radius is 38, so it shows mainly underneath and still
  // ends inside the track at 96.
  c.FillDisk(knob + glm::vec2(0.0f, 0.06f * h), r - 0.10f * h, Rgb(0x000000, 0.18f));
  c.FillDisk(knob, r - 0.12f * h, kWhite);
  return c.ToImage();
}

}  // namespace qh::gen
