#include "content/gen/banknote.h"

#include <algorithm>
#include <cmath>

#include "content/gen/canvas.h"
#include "content/gen/font.h"
#include "content/gen/shapes.h"

namespace qh::gen {

namespace {
// The paper margin's middle, on the top row: the edges and straps take this one texel's
// colour, tinted. One uv for a whole face keeps it at the sharpest level of detail.
constexpr glm::vec2 kMarginUv{0.5f, 0.004f};
const glm::vec4 kEdgeTop = Rgb(0xE9F0E0), kEdgeBottom = Rgb(0xD5E0CB), kStrap = Rgb(0xE8B83C);
constexpr float kStrapHalfWidth = 0.022f;
}  // namespace

MeshData MakeBanknote() {
  MeshData m = Box(glm::vec3(0.5f * kBanknoteWidth, 0.5f * kBanknoteThickness, 0.5f * kBanknoteDepth));
  for (size_t i = 0; i < m.positions.size(); ++i) {
    glm::vec3& p = m.positions[i];
    const glm::vec3 n = m.normals[i];
    p.y += 0.5f * kBanknoteThickness;
    const float u = p.x / kBanknoteWidth + 0.5f, v = p.z / kBanknoteDepth + 0.5f;
    if (n.y > 0.5f) {
      m.uvs[i] = {u, v};
      m.colors[i] = glm::vec4(1.0f);
    } else if (n.y < -0.5f) {
      m.uvs[i] = {1.0f - u, v};  // seen from below, mirrored back
      m.colors[i] = glm::vec4(1.0f);
    } else {
      m.uvs[i] = kMarginUv;
      m.colors[i] = p.y > 0.5f * kBanknoteThickness ? kEdgeTop : kEdgeBottom;
    }
  }
  // The strap: a band just proud of each long edge.
  for (float side : {-1.0f, 1.0f}) {
    const auto base = static_cast<std::uint32_t>(m.positions.size());
    const float z = side * (0.5f * kBanknoteDepth + 0.0004f);
    for (glm::vec2 c : {glm::vec2(-1, 0), glm::vec2(1, 0), glm::vec2(1, 1), glm::vec2(-1, 1)}) {
      m.positions.push_back({c.x * kStrapHalfWidth, c.y * kBanknoteThickness, z});
      m.normals.push_back({0.0f, 0.0f, side});
      m.uvs.push_back(kMarginUv);
      m.colors.push_back(kStrap);
    }
    AddOrientedTriangle(m, base, base + 1, base + 2);
    AddOrientedTriangle(m, base, base + 2, base + 3);
  }
  return m;
}

Image MakeBanknoteTexture(int width) {
  width = std::clamp(width, 16, 2048);
  const int w = width, h = std::max(8, width / 2);
  const float s = w / 256.0f;  // layout is drawn for 256 x 128
  Canvas c(w, h);
  const glm::vec4 paper = Rgb(0x6FAE78), deep = Rgb(0x1E4D2B), ink = Rgb(0x2C6A3A), light = Rgb(0xD8EFC9);
  // Paper with a fine guilloche of crossing waves.
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const float fx = x / s, fy = y / s;
      const float a = std::abs(std::sin(0.32f * fx + 2.2f * std::sin(0.09f * fy)));
      const float b = std::abs(std::sin(0.32f * fy + 2.2f * std::sin(0.07f * fx)));
      const float lines = glm::smoothstep(0.9f, 1.0f, std::max(a, b));
      const float vignette = 1.0f - 0.18f * std::pow(std::abs(2.0f * x / w - 1.0f), 3.0f);
      glm::vec4 col = Mix(paper, light, 0.3f * lines);
      c.At(x, y) = glm::vec4(glm::vec3(col) * vignette, 1.0f);
    }
  }
  // The paper margin round the print.
  const glm::vec4 margin = Rgb(0xF1F6EA);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float d = std::min({x + 0.5f, y + 0.5f, w - x - 0.5f, h - y - 0.5f});
      const float cover = std::clamp(3.5f * s - d + 0.5f, 0.0f, 1.0f);
      c.At(x, y) = Mix(c.At(x, y), margin, cover);
    }
  // Border: a dark frame and a thin inner rule.
  const glm::vec2 lo(5 * s, 5 * s), hi(w - 5 * s, h - 5 * s);
  c.Fill(
      lo, hi,
      [&](glm::vec2 p) {
        return std::abs(SdBox(p, 0.5f * (lo + hi), 0.5f * (hi - lo) - glm::vec2(4 * s)) - 4 * s) - 2.2f * s;
      },
      deep);
  c.Fill(
      lo, hi,
      [&](glm::vec2 p) {
        return std::abs(SdBox(p, 0.5f * (lo + hi), 0.5f * (hi - lo) - glm::vec2(11 * s)) - 1 * s) - 0.6f * s;
      },
      ink);
  // The portrait in an oval.
  const glm::vec2 oc(86 * s, 64 * s), orad(34 * s, 42 * s);
  c.FillEllipse(oc, orad + glm::vec2(4 * s), deep);
  c.FillEllipse(oc, orad, Rgb(0xCFE6C0));
  c.Shade(
      oc - orad, oc + orad, [&](glm::vec2 p) { return SdEllipse(p, oc, orad); },
      [&](glm::vec2 p) {
        // Engraving-like shading: horizontal hatch, denser toward the bottom.
        const float t = (p.y - oc.y + orad.y) / (2 * orad.y);
        const float hatch = 0.5f + 0.5f * std::sin(p.y / s * 2.2f);
        return Mix(Rgb(0xCFE6C0), Rgb(0x9CC98E), 0.25f + 0.35f * t * hatch);
      });
  // A bust: shoulders, neck and head, in the ink colour.
  c.Fill(
      oc - orad, oc + orad,
      [&](glm::vec2 p) {
        const float shoulders = SdEllipse(p, oc + glm::vec2(0, 40 * s), {27 * s, 20 * s});
        const float head = SdEllipse(p, oc + glm::vec2(0, -6 * s), {13 * s, 16 * s});
        const float neck = SdBox(p, oc + glm::vec2(0, 12 * s), {6 * s, 8 * s});
        return std::max(std::min({shoulders, head, neck}), SdEllipse(p, oc, orad - glm::vec2(1.5f * s)));
      },
      ink);
  // Hair: a darker cap on the head.
  c.Fill(
      oc - orad, oc + orad,
      [&](glm::vec2 p) {
        return std::max(SdEllipse(p, oc + glm::vec2(0, -8 * s), {14.5f * s, 15.5f * s}), p.y - (oc.y - 14 * s));
      },
      deep);
  // The denomination: big on a light panel, small in the corners.
  const glm::vec2 nc(178 * s, 64 * s);
  c.FillRoundedRect(nc - glm::vec2(47 * s, 26 * s), nc + glm::vec2(47 * s, 26 * s), 12 * s, Rgb(0xE3F3D6, 0.85f));
  DrawStrokeTextCentred(c, "100", nc, 36 * s, 8 * s, deep);
  for (glm::vec2 at : {glm::vec2(29, 27), glm::vec2(227, 27), glm::vec2(29, 101), glm::vec2(227, 101)}) {
    c.FillDisk(at * s, 13 * s, Rgb(0xCFE6C0));
    c.FillRing(at * s, 13 * s, 1.5f * s, deep);
    DrawStrokeTextCentred(c, "100", at * s, 11 * s, 2.6f * s, deep);
  }
  // A seal over the portrait's shoulder.
  const glm::vec2 seal(128 * s, 96 * s);
  c.FillStar(seal, 10 * s, 7.5f * s, 0.0f, deep, 12);
  c.FillDisk(seal, 6 * s, Rgb(0xCFE6C0));
  c.FillStar(seal, 4.5f * s, 1.9f * s, 0.0f, deep);
  return c.ToImage();
}

}  // namespace qh::gen
