/*
 * Paints shapes into a float RGBA buffer by evaluating a signed distance, negative inside, at
 * pixel centres. The Fill and Stroke methods pair a bounding box with a distance function and hand
 * both to Fill, where distance becomes coverage and Blend composites the colour. Shapes go over
 * whatever is already in the buffer, so call order decides what lies on top. ToImage converts the
 * result to 8 bits per channel.
 */
#include "content/gen/canvas.h"

#include <numbers>

namespace qh::gen {

float SdSegment(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
  const glm::vec2 pa = p - a, ba = b - a;
  const float dd = glm::dot(ba, ba);
  // A zero-length segment leaves h at 0, giving the distance to a without dividing by zero.
  const float h = dd > 0 ? std::clamp(glm::dot(pa, ba) / dd, 0.0f, 1.0f) : 0.0f;
  return glm::length(pa - ba * h);
}

float SdBox(glm::vec2 p, glm::vec2 centre, glm::vec2 half) {
  const glm::vec2 d = glm::abs(p - centre) - half;
  // Outside, the positive parts of d give the distance; inside, the second term gives the negative
  // distance to the nearest side. With half (10, 5), an offset of (12, 0) yields 2 and (7, 0)
  // yields -3.
  return glm::length(glm::max(d, glm::vec2(0.0f))) + std::min(std::max(d.x, d.y), 0.0f);
}

float SdEllipse(glm::vec2 p, glm::vec2 centre, glm::vec2 radii) {
  // First-order distance estimate: exact on circles, close enough for the small
  // eccentricities used here.
  const glm::vec2 q = (p - centre) / radii;
  const float k0 = glm::length(q);
  const float k1 = glm::length(q / radii);
  // At the centre k0 and k1 both reach 0, so the depth to the nearest edge is returned without
  // dividing.
  if (k1 < 1e-9f) return -std::min(radii.x, radii.y);
  return k0 * (k0 - 1.0f) / k1;
}

float SdPolygon(glm::vec2 p, const glm::vec2* v, int n) {
  if (n < 3) return 1e9f;
  float d = glm::dot(p - v[0], p - v[0]);
  bool inside = false;
  for (int i = 0, j = n - 1; i < n; j = i, ++i) {
    const glm::vec2 e = v[j] - v[i], w = p - v[i];
    const float ee = glm::dot(e, e);
    const glm::vec2 b = w - e * (ee > 0 ? std::clamp(glm::dot(w, e) / ee, 0.0f, 1.0f) : 0.0f);
    d = std::min(d, glm::dot(b, b));
    // Even-odd test: each edge crossed by a ray towards +x flips inside, so doubly covered areas
    // count as outside. The first condition also excludes horizontal edges, which would divide by
    // zero.
    if ((v[i].y > p.y) != (v[j].y > p.y) && p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
      inside = !inside;
  }
  return (inside ? -1.0f : 1.0f) * std::sqrt(d);
}

Canvas::Canvas(int width, int height, glm::vec4 fill)
    : w_(std::max(1, width)), h_(std::max(1, height)), px_(static_cast<size_t>(w_) * h_, fill) {}

void Canvas::Clear(glm::vec4 colour) { std::fill(px_.begin(), px_.end(), colour); }

void Canvas::Blend(int x, int y, glm::vec4 c, float coverage) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
  glm::vec4& d = At(x, y);
  const float a = std::clamp(c.a * coverage, 0.0f, 1.0f);
  if (a <= 0.0f) return;
  const float outA = a + d.a * (1.0f - a);
  if (outA <= 1e-6f) {
    d = glm::vec4(0.0f);
    return;
  }
  // Dividing by outA keeps the stored alpha straight: over a fully transparent pixel the result is
  // c's own rgb, whatever colour was hidden there.
  const glm::vec3 rgb = (glm::vec3(c) * a + glm::vec3(d) * d.a * (1.0f - a)) / outA;
  d = glm::vec4(rgb, outA);
}

void Canvas::FillRect(glm::vec2 lo, glm::vec2 hi, glm::vec4 colour) {
  const glm::vec2 c = 0.5f * (lo + hi), half = 0.5f * (hi - lo);
  Fill(
      lo, hi, [&](glm::vec2 p) { return SdBox(p, c, half); }, colour);
}

void Canvas::FillRoundedRect(glm::vec2 lo, glm::vec2 hi, float radius, glm::vec4 colour) {
  const glm::vec2 c = 0.5f * (lo + hi), half = 0.5f * (hi - lo);
  // A 40 by 20 box asked for radius 30 gets 10; anything larger would make the shrunken box's half
  // size negative.
  radius = std::min({radius, half.x, half.y});
  Fill(
      lo, hi, [&](glm::vec2 p) { return SdBox(p, c, half - glm::vec2(radius)) - radius; }, colour);
}

void Canvas::FillEllipse(glm::vec2 centre, glm::vec2 radii, glm::vec4 colour) {
  Fill(
      centre - radii, centre + radii, [&](glm::vec2 p) { return SdEllipse(p, centre, radii); }, colour);
}

void Canvas::FillRing(glm::vec2 centre, float radius, float width, glm::vec4 colour) {
  const glm::vec2 r(radius + width);
  // The band straddles radius: radius 20 with width 4 paints from 18 to 22.
  Fill(
      centre - r, centre + r, [&](glm::vec2 p) { return std::abs(glm::length(p - centre) - radius) - 0.5f * width; },
      colour);
}

void Canvas::FillPolygon(const std::vector<glm::vec2>& pts, glm::vec4 colour) {
  if (pts.size() < 3) return;
  glm::vec2 lo(1e9f), hi(-1e9f);
  for (const auto& p : pts) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  const int n = static_cast<int>(pts.size());
  Fill(
      lo, hi, [&](glm::vec2 p) { return SdPolygon(p, pts.data(), n); }, colour);
}

std::vector<glm::vec2> StarPoints(glm::vec2 centre, float outer, float inner, float rotation, int points) {
  std::vector<glm::vec2> pts;
  for (int i = 0; i < 2 * points; ++i) {
    // Five points give ten vertices 36 degrees apart, tips at even i.
    const float a = rotation + std::numbers::pi_v<float> * i / points;
    const float r = (i % 2 == 0) ? outer : inner;
    pts.push_back(centre + r * glm::vec2(std::sin(a), -std::cos(a)));
  }
  return pts;
}

void Canvas::FillStar(glm::vec2 centre, float outer, float inner, float rotation, glm::vec4 colour, int points) {
  FillPolygon(StarPoints(centre, outer, inner, rotation, points), colour);
}

void Canvas::StrokeLine(glm::vec2 a, glm::vec2 b, float width, glm::vec4 colour) {
  const glm::vec2 r(0.5f * width);
  Fill(
      glm::min(a, b) - r, glm::max(a, b) + r, [&](glm::vec2 p) { return SdSegment(p, a, b) - 0.5f * width; }, colour);
}

void Canvas::StrokePolyline(const std::vector<glm::vec2>& pts, float width, glm::vec4 colour, bool closed) {
  if (pts.empty()) return;
  glm::vec2 lo(1e9f), hi(-1e9f);
  for (const auto& p : pts) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  const glm::vec2 r(0.5f * width);
  const size_t n = pts.size();
  const size_t segs = closed ? n : n - 1;
  // One Fill over the smallest distance, not one per segment, so a translucent colour is blended
  // only once where segments meet.
  Fill(
      lo - r, hi + r,
      [&](glm::vec2 p) {
        // A lone open point has no segments and becomes a dot of diameter width.
        float d = n == 1 ? glm::length(p - pts[0]) : 1e9f;
        for (size_t i = 0; i < segs; ++i) d = std::min(d, SdSegment(p, pts[i], pts[(i + 1) % n]));
        return d - 0.5f * width;
      },
      colour);
}

Image Canvas::ToImage() const {
  Image img(w_, h_);
  for (size_t i = 0; i < px_.size(); ++i) {
    const glm::vec4 c = glm::clamp(px_[i], 0.0f, 1.0f);
    // Adding 0.5 rounds to nearest: 0.5 becomes 128.
    for (int k = 0; k < 4; ++k) img.rgba[i * 4 + k] = static_cast<std::uint8_t>(c[k] * 255.0f + 0.5f);
  }
  return img;
}

}  // namespace qh::gen
