#pragma once
// A small 2D painter for flags, banknotes, icons and sprites. Shapes are drawn from
// signed distances, so every edge is anti-aliased over about one pixel. Coordinates are
// pixels with y down; a pixel's centre is at (x + 0.5, y + 0.5).
#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <vector>

#include "content/gen/colour.h"
#include "engine/image/image.h"

namespace qh::gen {

float SdSegment(glm::vec2 p, glm::vec2 a, glm::vec2 b);
float SdBox(glm::vec2 p, glm::vec2 centre, glm::vec2 half);
float SdEllipse(glm::vec2 p, glm::vec2 centre, glm::vec2 radii);
float SdPolygon(glm::vec2 p, const glm::vec2* pts, int count);

class Canvas {
 public:
  Canvas(int width, int height, glm::vec4 fill = glm::vec4(0.0f));
  int width() const { return w_; }
  int height() const { return h_; }
  glm::vec4& At(int x, int y) { return px_[static_cast<size_t>(y) * w_ + x]; }
  const glm::vec4& At(int x, int y) const { return px_[static_cast<size_t>(y) * w_ + x]; }
  // Straight-alpha "over" of colour at the given coverage.
  void Blend(int x, int y, glm::vec4 colour, float coverage);

  // Paints col(pixelCentre) wherever sdf(pixelCentre) < 0, inside the box [lo, hi).
  template <class Sdf, class Col>
  void Shade(glm::vec2 lo, glm::vec2 hi, Sdf sdf, Col col) {
    const int x0 = std::max(0, static_cast<int>(std::floor(lo.x - 1))),
              x1 = std::min(w_, static_cast<int>(std::ceil(hi.x + 1)));
    const int y0 = std::max(0, static_cast<int>(std::floor(lo.y - 1))),
              y1 = std::min(h_, static_cast<int>(std::ceil(hi.y + 1)));
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        const glm::vec2 p(x + 0.5f, y + 0.5f);
        const float cover = std::clamp(0.5f - sdf(p), 0.0f, 1.0f);
        if (cover > 0.0f) Blend(x, y, col(p), cover);
      }
    }
  }
  template <class Sdf>
  void Fill(glm::vec2 lo, glm::vec2 hi, Sdf sdf, glm::vec4 colour) {
    Shade(lo, hi, sdf, [&](glm::vec2) { return colour; });
  }

  void Clear(glm::vec4 colour);
  void FillRect(glm::vec2 lo, glm::vec2 hi, glm::vec4 colour);
  void FillRoundedRect(glm::vec2 lo, glm::vec2 hi, float radius, glm::vec4 colour);
  void FillEllipse(glm::vec2 centre, glm::vec2 radii, glm::vec4 colour);
  void FillDisk(glm::vec2 centre, float radius, glm::vec4 colour) { FillEllipse(centre, {radius, radius}, colour); }
  void FillRing(glm::vec2 centre, float radius, float width, glm::vec4 colour);
  void FillPolygon(const std::vector<glm::vec2>& pts, glm::vec4 colour);
  // Star with `points` tips; rotation 0 puts a tip straight up.
  void FillStar(glm::vec2 centre, float outer, float inner, float rotation, glm::vec4 colour, int points = 5);
  void StrokeLine(glm::vec2 a, glm::vec2 b, float width, glm::vec4 colour);
  void StrokePolyline(const std::vector<glm::vec2>& pts, float width, glm::vec4 colour, bool closed = false);

  Image ToImage() const;

 private:
  int w_, h_;
  std::vector<glm::vec4> px_;
};

// Star outline points (alternating tip and notch), shared by flags and emblems.
std::vector<glm::vec2> StarPoints(glm::vec2 centre, float outer, float inner, float rotation, int points = 5);

}  // namespace qh::gen
