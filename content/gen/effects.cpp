/*
 * Builds small meshes and RGBA pictures for effects from formulas alone, so the same arguments
 * give the same result on each call. The mesh makers either hand four corners to DoubleSidedQuad
 * or reshape and paint a basic shape. The texture makers first pass their sizes through ClampSize;
 * most then map each pixel centre to -1..1, work out a colour and an alpha there and write four
 * bytes, while the blood pool is drawn through a Canvas by signed distance. No function depends on
 * another having run first, and the only thing kept between calls is the confetti palette.
 */
#include "content/gen/effects.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "content/gen/canvas.h"
#include "content/gen/noise.h"
#include "content/gen/shapes.h"

namespace qh::gen {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Adds a quad as two faces, one for each side.
void DoubleSidedQuad(MeshData& m, const glm::vec3 p[4], glm::vec3 normal, const glm::vec4 colours[4],
                     const glm::vec2 uvs[4]) {
  // Both sides get their own four vertices because a vertex holds one normal. The index order is
  // the same for both, so only the normal tells AddOrientedTriangle which way a face looks. The
  // corners must run round the outline, since the triangles split the quad along the diagonal from
  // corner 0 to corner 2.
  for (float side : {1.0f, -1.0f}) {
    const auto base = static_cast<std::uint32_t>(m.positions.size());
    for (int k = 0; k < 4; ++k) {
      m.positions.push_back(p[k]);
      m.normals.push_back(side * normal);
      m.colors.push_back(colours[k]);
      m.uvs.push_back(uvs[k]);
    }
    AddOrientedTriangle(m, base, base + 1, base + 2);
    AddOrientedTriangle(m, base, base + 2, base + 3);
  }
}

// Zero and negative sizes become 4, so the divisions by size in the pixel loops never divide by
// zero.
int ClampSize(int size) { return std::clamp(size, 4, 2048); }

}  // namespace

MeshData MakeSparkMesh() {
  MeshData m;
  const glm::vec4 head(1.0f, 1.0f, 0.92f, 1.0f), tail(1.0f, 0.78f, 0.2f, 0.0f);
  // Colours and uvs follow the corner order of both quads: corners 0 and 3 are the head (u = 1),
  // corners 1 and 2 the tail (u = 0). Reordering the corners means reordering these as well.
  const glm::vec4 colours[4] = {head, tail, tail, head};
  const glm::vec2 uvs[4] = {{1, 0}, {0, 0}, {0, 1}, {1, 1}};
  const float w = 0.06f;  // half width, relative to the unit length
  const glm::vec3 flat[4] = {{0, 0, -w}, {-1, 0, -0.3f * w}, {-1, 0, 0.3f * w}, {0, 0, w}};
  DoubleSidedQuad(m, flat, {0, 1, 0}, colours, uvs);
  const glm::vec3 upright[4] = {{0, -w, 0}, {-1, -0.3f * w, 0}, {-1, 0.3f * w, 0}, {0, w, 0}};
  DoubleSidedQuad(m, upright, {0, 0, 1}, colours, uvs);
  return m;
}

Image MakeSparkTexture(int size) {
  size = ClampSize(size);
  Image img(size, size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Sampling at pixel centres keeps the picture symmetric: with size 4, u runs -0.75, -0.25,
      // 0.25, 0.75. The factor 3 on v squeezes the glow to a third of its length in height.
      const float u = (x + 0.5f) / size * 2.0f - 1.0f, v = ((y + 0.5f) / size * 2.0f - 1.0f) * 3.0f;
      const float d2 = u * u + v * v;
      const float glow = std::exp(-3.0f * d2), core = std::exp(-14.0f * d2);
      const glm::vec3 col =
          Mix(glm::vec3(1.0f, 0.72f, 0.18f), glm::vec3(1.0f, 1.0f, 0.95f), std::min(1.0f, core * 1.4f));
      // The exponential alone would still be about 0.05 at distance 1 and leave a visible rim, so
      // smoothstep brings it to zero between 0.8 and 1.
      const float a = std::clamp(glow * (1.0f - glm::smoothstep(0.8f, 1.0f, std::sqrt(d2))), 0.0f, 1.0f);
      std::uint8_t* p = img.at(x, y);
      // Adding 0.5 rounds instead of truncating: 0.72 * 255 = 183.6 is stored as 184. Colour is
      // written even where alpha is 0, so texture filtering at the edge does not blend in black.
      for (int k = 0; k < 3; ++k) p[k] = static_cast<std::uint8_t>(col[k] * 255.0f + 0.5f);
      p[3] = static_cast<std::uint8_t>(a * 255.0f + 0.5f);
    }
  }
  return img;
}

MeshData MakeBloodDrop() {
  MeshData m = Sphere(0.5f, 12, 10);
  for (size_t i = 0; i < m.positions.size(); ++i) {
    glm::vec3& p = m.positions[i];
    // Pull the top half into a point: a teardrop.
    if (p.y > 0) {
      // t is taken before y changes, as the lines below all need the original height. At y = 0.5,
      // t is 1: x and z shrink to 0.15 of their size and y becomes 0.95. At y = 0 nothing moves,
      // so the two halves join without a step.
      const float t = p.y / 0.5f;
      p.x *= 1.0f - 0.85f * t * t;
      p.z *= 1.0f - 0.85f * t * t;
      p.y *= 1.0f + 0.9f * t;
      glm::vec3& n = m.normals[i];
      n = glm::normalize(glm::vec3(n.x, n.y * 0.6f + 0.3f * t, n.z));
    }
    // The shift comes last because the test and t above rely on heights measured from the sphere's
    // centre.
    p.y += 0.5f;
  }
  Paint(m, Rgb(0x7A0A10));
  return m;
}

MeshData MakeBloodPool() {
  MeshData m = QuadXZ(1.0f, 1.0f);
  // The small lift keeps the pool out of the desk's own plane, where the two would flicker in the
  // depth test.
  for (auto& p : m.positions) p.y = 0.0015f;
  Paint(m, glm::vec4(1.0f));
  return m;
}

Image MakeBloodPoolTexture(int size) {
  size = ClampSize(size);
  Canvas c(size, size);
  const float s = static_cast<float>(size);
  const glm::vec2 centre(0.5f * s);
  // Radius wobbles with angle; a few satellite drops around the edge.
  auto radius = [&](float a) {
    // The angle is multiplied by whole numbers only, so the outline closes where atan2 jumps from
    // pi to -pi. The waves add up to at most 0.19, which keeps the radius between about 0.29 and
    // 0.43 of the size, inside the picture.
    return 0.36f * s *
           (1.0f + 0.09f * std::sin(3.0f * a + 1.0f) + 0.06f * std::sin(5.0f * a + 2.3f) + 0.04f * std::sin(9.0f * a));
  };
  // Edge softness in pixels: 3.84 at size 128, and never under 1.5, which takes over below size
  // 50.
  const float soft = std::max(1.5f, 0.03f * s);
  c.Shade(
      glm::vec2(0.0f), glm::vec2(s),
      [&](glm::vec2 p) {
        const glm::vec2 d = p - centre;
        // Negative inside the outline, positive outside. It is measured along the ray from the
        // centre, and dividing by soft makes it change more slowly, which widens the edge.
        return (glm::length(d) - radius(std::atan2(d.y, d.x))) / soft;
      },
      [&](glm::vec2 p) {
        const glm::vec2 d = (p - centre) / s;
        const float depth = 1.0f - glm::length(d) * 1.6f;
        glm::vec3 col = Mix(glm::vec3(Rgb(0x5A0509)), glm::vec3(Rgb(0x7E0B12)), std::clamp(depth, 0.0f, 1.0f));
        // A soft wet highlight toward the top left.
        const float hl = std::exp(-std::pow(glm::length(d - glm::vec2(-0.12f, -0.13f)) / 0.07f, 2.0f));
        col = Mix(col, glm::vec3(Rgb(0xC2434B)), 0.45f * hl);
        return glm::vec4(col, 0.95f);
      });
  // The fixed seed gives the same drops each time. Each drop draws angle, distance and size in
  // that order, so an added or moved draw changes the drops after it.
  Rng rng(31);
  for (int k = 0; k < 6; ++k) {
    const float a = rng.Range(0, 2 * kPi), r = radius(a) + rng.Range(0.04f, 0.1f) * s;
    c.FillDisk(centre + r * glm::vec2(std::cos(a), std::sin(a)), rng.Range(0.015f, 0.035f) * s, Rgb(0x6A070D, 0.95f));
  }
  return c.ToImage();
}

MeshData MakeConfettiQuad() {
  MeshData m;
  const float hw = 0.015f, hh = 0.009f;
  const glm::vec3 p[4] = {{-hw, -hh, 0}, {hw, -hh, 0}, {hw, hh, 0}, {-hw, hh, 0}};
  const glm::vec4 white(1.0f);
  const glm::vec4 colours[4] = {white, white, white, white};
  // v is 1 at the bottom edge, which puts the picture's first row at the top. Both sides share
  // these uvs, so a picture would look mirrored from behind.
  const glm::vec2 uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  DoubleSidedQuad(m, p, {0, 0, 1}, colours, uvs);
  return m;
}

const std::vector<glm::vec4>& ConfettiPalette() {
  // Built on the first call and then kept, so the returned reference stays usable after the call.
  static const std::vector<glm::vec4> palette = {Rgb(0xFF4F5E), Rgb(0xFFC93C), Rgb(0x3DD67A), Rgb(0x3DA5FF),
                                                 Rgb(0xB36BFF), Rgb(0xFF8FC8), Rgb(0xFF8A3D), Rgb(0x2EE6D6)};
  return palette;
}

Image MakeSoftDisk(int size) {
  size = ClampSize(size);
  Image img(size, size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const float u = (x + 0.5f) / size * 2.0f - 1.0f, v = (y + 0.5f) / size * 2.0f - 1.0f;
      // The cap matters in the corners, where u * u + v * v nears 2: squaring 1 - 2 would give 1
      // and make them opaque. With it, alpha falls smoothly from the centre to zero at radius 1;
      // at half the radius it is 0.75 * 0.75 = 0.5625, stored as 143.
      const float r2 = std::min(1.0f, u * u + v * v);
      const float a = (1.0f - r2) * (1.0f - r2);
      std::uint8_t* p = img.at(x, y);
      p[0] = p[1] = p[2] = 255;
      p[3] = static_cast<std::uint8_t>(a * 255.0f + 0.5f);
    }
  }
  return img;
}

Image MakeStrikeMarkTexture(int width, int height) {
  width = ClampSize(width);
  height = ClampSize(height);
  Image img(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const float u = (x + 0.5f) / width * 2.0f - 1.0f, v = (y + 0.5f) / height * 2.0f - 1.0f;
      // Rounded ends along u, a band across v: light rim, red body, dark core line.
      const float end = std::clamp((1.0f - std::fabs(u)) / 0.12f, 0.0f, 1.0f);
      const float av = std::fabs(v);
      glm::vec3 col;
      float a;
      // The tests go from the outside in, so each needs only a lower bound. The fade starts at
      // 0.9, matching the next band, so no step shows at 0.8; at 0.9 it is down to 0.45.
      if (av > 0.8f) {
        col = glm::vec3(1.0f, 0.93f, 0.78f);
        a = 0.9f * (1.0f - (av - 0.8f) / 0.2f);
      } else if (av > 0.62f) {
        col = glm::vec3(1.0f, 0.93f, 0.78f);
        a = 0.9f;
      } else if (av > 0.18f) {
        col = glm::vec3(0.86f, 0.12f, 0.10f);
        a = 0.85f;
      } else {
        col = glm::vec3(0.35f, 0.02f, 0.03f);
        a = 0.95f;
      }
      std::uint8_t* p = img.at(x, y);
      p[0] = static_cast<std::uint8_t>(col.r * 255.0f + 0.5f);
      p[1] = static_cast<std::uint8_t>(col.g * 255.0f + 0.5f);
      p[2] = static_cast<std::uint8_t>(col.b * 255.0f + 0.5f);
      p[3] = static_cast<std::uint8_t>(std::clamp(a * end, 0.0f, 1.0f) * 255.0f + 0.5f);
    }
  }
  return img;
}

Image MakeGlintTexture(int size) {
  size = ClampSize(size);
  Image img(size, size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const float u = (x + 0.5f) / size * 2.0f - 1.0f, v = (y + 0.5f) / size * 2.0f - 1.0f;
      const float r = std::sqrt(u * u + v * v);
      // Two crossed rays, thin and long, and a round hot core.
      const float rays = std::max(std::exp(-std::fabs(u) * 9.0f) * std::pow(std::max(0.0f, 1.0f - std::fabs(v)), 1.5f),
                                  std::exp(-std::fabs(v) * 9.0f) * std::pow(std::max(0.0f, 1.0f - std::fabs(u)), 1.5f));
      const float core = std::exp(-r * r * 9.0f);
      const float a = std::clamp(std::max(rays, core), 0.0f, 1.0f);
      // Gold rays round a white core: it must show against bright steel as well.
      const glm::vec3 col = Mix(glm::vec3(1.0f, 0.72f, 0.15f), glm::vec3(1.0f, 0.98f, 0.9f), std::clamp(core * 2.0f - 0.6f, 0.0f, 1.0f));
      std::uint8_t* p = img.at(x, y);
      p[0] = static_cast<std::uint8_t>(col.r * 255.0f + 0.5f);
      p[1] = static_cast<std::uint8_t>(col.g * 255.0f + 0.5f);
      p[2] = static_cast<std::uint8_t>(col.b * 255.0f + 0.5f);
      p[3] = static_cast<std::uint8_t>(a * 255.0f + 0.5f);
    }
  }
  return img;
}

}  // namespace qh::gen
