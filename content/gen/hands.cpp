#include "content/gen/hands.h"

#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "content/gen/colour.h"
#include "content/gen/noise.h"
#include "content/gen/shapes.h"
#include "engine/core/det_math.h"
#include "engine/core/log.h"

namespace qh::gen {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// The palm: a rounded slab whose pivot (the wrist) sits kHalfThick above the desk.
constexpr float kHalfThick = 0.026f;
// Half extents: the palm is 0.17 wide, 0.052 thick and 0.19 long before shaping.
constexpr glm::vec3 kPalmHalf{0.085f, kHalfThick, 0.095f};
constexpr float kFlatten = 0.85f;  // fingers are a little flatter than round

// x and z place the knuckle relative to the wrist, r is the radius at the base, and len runs from
// knuckle to tip.
struct FingerDef {
  const char* name;
  float x, z, r;
  std::array<float, 3> len;
};
// The order sets the finger index used for nail colours, and the name "Ring" decides which finger
// wears a ring.
constexpr FingerDef kFingers[] = {
    {"Index", -0.0585f, -0.180f, 0.0204f, {0.074f, 0.045f, 0.037f}},
    {"Middle", -0.0195f, -0.190f, 0.0214f, {0.083f, 0.050f, 0.039f}},
    {"Ring", 0.0195f, -0.184f, 0.0204f, {0.078f, 0.047f, 0.037f}},
    {"Pinky", 0.0575f, -0.166f, 0.0178f, {0.060f, 0.036f, 0.031f}},
};
// Entries 0 to 3 go to the fingers in table order, entry 4 to the thumb.
constexpr unsigned kRainbow[] = {0xFF3D3D, 0xFF9F1C, 0xFFE03D, 0x3DD67A, 0x3D8BFF};

glm::mat4 Yaw(glm::vec3 dir) { return Rotate(dmath::atan2(-dir.x, -dir.z), glm::vec3(0, 1, 0)); }

// Skin tone by facing: the back in the main colour, palm and pads in the underside
// colour, and noisy patches for spotted looks. `at` places the mesh in the hand.
void ShadeSkin(MeshData& m, const HandStyle& s, glm::vec3 at, bool spots) {
  const glm::vec4 top = Rgb(s.skin), under = Rgb(s.underside), spot = Rgb(s.accentColour);
  m.colors.resize(m.positions.size());
  for (size_t i = 0; i < m.positions.size(); ++i) {
    // 0 for normals above y = 0.1, 1 below -0.7, and half way at -0.3.
    const float t = glm::smoothstep(0.1f, -0.7f, m.normals[i].y);
    glm::vec4 c = Mix(top, under, t);
    if (spots) {
      // Sampling at the place in the hand, not in the mesh, keeps segments from repeating the same
      // spots.
      const glm::vec3 p = m.positions[i] + at;
      const float n = ValueNoise(p.x * 70.0f + 3.0f, p.z * 70.0f + 0.5f * p.y * 70.0f, 4096, 77u);
      // Noise under 0.70 leaves the skin plain and over 0.80 gives full spot colour; the last
      // factor fades spots out on the underside.
      c = Mix(c, spot, glm::smoothstep(0.70f, 0.80f, n) * (1.0f - t));
    }
    m.colors[i] = c;
  }
}

// The segment starts at its pivot and runs len along -z before orient turns it. It comes back
// without chosen colours, so the caller must paint or shade it.
MeshData Segment(const HandStyle& s, float r0, float r1, float len, const glm::mat4& orient) {
  MeshData out;
  if (s.boxy) {
    // The extra quarter radius at each end makes neighbouring boxes overlap at the joints.
    const float r = 0.5f * (r0 + r1);
    Append(out, RoundedBox(glm::vec3(0.86f * r, 0.8f * r, 0.5f * len + 0.25f * r), 0.3f * r, 2),
           orient * Translate(glm::vec3(0, 0, -0.5f * len)));
  } else {
    Append(out, Capsule(glm::vec3(0.0f), glm::vec3(0, 0, -len), r0, r1, 12, 4),
           orient * Scale({0.93f, kFlatten, 1.0f}));
  }
  return out;
}

void AddNail(MeshData& m, const HandStyle& s, float r, float len, const glm::mat4& orient, unsigned colour) {
  // The nail runs from 38% of the segment to 0.55 r past its end, over the rounded tip. With len
  // 0.037 and r 0.018 that is z -0.014 to -0.047.
  const float halfLen = 0.5f * (0.62f * len + 0.55f * r);
  const float centreZ = -(0.38f * len) - halfLen;
  // The centre sits at 0.73 r and the half thickness is 0.2 r, so the top reaches 0.93 r, just
  // above the flattened finger's 0.85 r, and the rest is sunk in.
  Append(m, RoundedBox(glm::vec3(0.62f * r, 0.2f * r, halfLen), 0.18f * r, 2),
         orient * Translate(glm::vec3(0, kFlatten * r * 0.86f, centreZ)), Rgb(colour));
  (void)s;
}

// An elliptical band around the forearm axis at depth z.
void AddBand(MeshData& m, float z, float y, float rx, float ry, float halfWidth, glm::vec4 colour) {
  // A round cylinder of radius ry is stretched in x to rx, then lifted to y; z and halfWidth are
  // unaffected by the stretch.
  Append(m, Cylinder(glm::vec3(0, 0, z - halfWidth), glm::vec3(0, 0, z + halfWidth), ry, ry, 20, true),
         Translate(glm::vec3(0, y, 0)) * Scale({rx / ry, 1, 1}), colour);
}

// Forearm centre line: rises gently toward the elbow, as an arm coming off the desk edge.
// Long enough to run off the bottom of the screen however far the hand reaches.
constexpr glm::vec3 kArmA{0.0f, 0.007f, 0.015f}, kArmB{0.0f, 0.058f, 1.300f};
constexpr float kArmRy = 0.033f, kArmRx = 0.052f;
// Straight interpolation between the arm's ends, not clamped: z = 0.3 gives about 0.018.
float ArmY(float z) { return kArmA.y + (kArmB.y - kArmA.y) * (z - kArmA.z) / (kArmB.z - kArmA.z); }

MeshData BuildForearm(const HandStyle& s, glm::vec3 at) {
  MeshData m;
  if (s.boxy) {
    const glm::vec4 dark = Rgb(s.extraColour);
    Append(m, Cylinder(kArmA, kArmB, kArmRy * 0.8f, kArmRy * 0.95f, 16, true), Scale({1.35f, 1, 1}),
           Rgb(s.sleeveColour));
    for (int k = 0; k < 12; ++k) {
      const float z = 0.09f + 0.1f * k;
      AddBand(m, z, ArmY(z), 0.047f, 0.034f, 0.012f, dark);
    }
    // Wrist joint: a dark drum the palm turns on.
    Append(m, Cylinder(glm::vec3(-0.045f, 0, 0.01f), glm::vec3(0.045f, 0, 0.01f), 0.02f, 0.02f, 16, true), glm::mat4(1),
           dark);
    return m;
  }
  Append(m, Capsule(kArmA, kArmB, kArmRy, kArmRy * 1.12f, 14, 4), Scale({kArmRx / kArmRy, 1, 1}));
  // The wrist: a soft swell the palm's heel sinks into, so palm and arm read as one
  // surface with no seam where they meet.
  Append(m, Sphere(1.0f, 18, 12), Translate(glm::vec3(0.0f, 0.006f, 0.018f)) * Scale({0.055f, 0.031f, 0.06f}));
  ShadeSkin(m, s, at, s.extra == HandExtra::Spots || s.extra2 == HandExtra::Spots);

  const glm::vec4 sleeve = Rgb(s.sleeveColour), cuff = Rgb(s.cuffColour);
  auto sleeveTube = [&](float z0, float r, glm::vec4 colour) {
    const glm::vec3 a(0, ArmY(z0) + (r - kArmRy) * 0.6f, z0), b(0, kArmB.y + (r - kArmRy), kArmB.z + 0.02f);
    Append(m, Capsule(a, b, r, r * 1.08f, 16, 3), Scale({1.45f, 1, 1}), colour);
  };
  switch (s.sleeve) {
    case Sleeve::None:
      break;
    case Sleeve::Shirt:
      sleeveTube(0.13f, 0.041f, sleeve);
      AddBand(m, 0.115f, ArmY(0.115f) + 0.006f, 0.061f, 0.0415f, 0.022f, cuff);
      Append(m, Sphere(0.006f, 8, 6), Translate(glm::vec3(0.03f, ArmY(0.11f) + 0.043f, 0.11f)), Rgb(0xE8E4DA));
      break;
    case Sleeve::Jacket:
      sleeveTube(0.12f, 0.046f, sleeve);
      AddBand(m, 0.105f, ArmY(0.105f) + 0.008f, 0.066f, 0.046f, 0.02f, cuff);
      break;
    case Sleeve::GloveCuff: {
      // A flared cartoon cuff in the glove colour, a dark sleeve behind it.
      sleeveTube(0.14f, 0.036f, sleeve);
      const glm::vec4 glove = Rgb(s.cuffColour);
      Append(m, Cylinder(glm::vec3(0, 0, 0.03f), glm::vec3(0, 0, 0.125f), 0.036f, 0.05f, 20, false),
             Translate(glm::vec3(0, 0.012f, 0)) * Scale({1.5f, 1, 1}), glove);
      Append(m, Torus(0.05f, 0.011f, 24, 8),
             Translate(glm::vec3(0, 0.012f, 0.125f)) * Scale({1.5f, 1, 1}) * Rotate(0.5f * kPi, {1, 0, 0}), glove);
      break;
    }
    case Sleeve::Torn: {
      sleeveTube(0.14f, 0.042f, sleeve);
      // Rags hanging from the frayed end.
      Rng rng(5);
      for (int k = 0; k < 7; ++k) {
        const float a = kPi * (0.1f + 0.8f * k / 6.0f);
        const float len = rng.Range(0.025f, 0.05f);
        const glm::vec3 base(0.062f * dmath::cos(a), ArmY(0.14f) + 0.016f + 0.042f * dmath::sin(a), 0.14f);
        Append(m, Box(glm::vec3(0.009f, 0.003f, 0.5f * len)),
               Translate(base - glm::vec3(0, 0, 0.5f * len)) * Rotate(0.5f * kPi - a, {0, 0, 1}),
               Rgb(k % 2 ? s.cuffColour : s.sleeveColour));
      }
      break;
    }
    case Sleeve::Space:
      sleeveTube(0.11f, 0.047f, sleeve);
      Append(m, Torus(0.047f, 0.012f, 24, 8),
             Translate(glm::vec3(0, ArmY(0.11f) + 0.01f, 0.11f)) * Scale({1.45f, 1, 1}) * Rotate(0.5f * kPi, {1, 0, 0}),
             cuff);
      break;
    case Sleeve::Polka: {
      sleeveTube(0.13f, 0.043f, sleeve);
      const glm::vec4 dot = Rgb(s.extraColour);
      Rng rng(11);
      for (int k = 0; k < 22; ++k) {
        const float a = rng.Range(0.1f, kPi - 0.1f), z = rng.Range(0.16f, 0.6f);
        const float y = ArmY(z) + 0.01f + 0.044f * dmath::sin(a);
        Append(m, Sphere(0.011f, 8, 6), Translate(glm::vec3(0.064f * dmath::cos(a), y, z)) * Scale({1, 0.45f, 1}), dot);
      }
      break;
    }
  }
  for (HandExtra e : {s.extra, s.extra2}) {
    switch (e) {
      case HandExtra::Watch: {
        AddBand(m, 0.068f, ArmY(0.068f), kArmRx * 1.06f, kArmRy * 1.06f, 0.013f, Rgb(s.extraColour));
        const float top = ArmY(0.068f) + kArmRy;
        Append(m, Cylinder(glm::vec3(0, top - 0.002f, 0.068f), glm::vec3(0, top + 0.007f, 0.068f), 0.024f, 0.023f, 20),
               glm::mat4(1), Rgb(s.accentColour));
        Append(m, Cylinder(glm::vec3(0, top + 0.007f, 0.068f), glm::vec3(0, top + 0.008f, 0.068f), 0.019f, 0.019f, 20),
               glm::mat4(1), Rgb(0xF8F6EE));
        Append(m, Box(glm::vec3(0.0016f, 0.001f, 0.011f)), Translate(glm::vec3(0, top + 0.009f, 0.061f)),
               Rgb(0x202020));
        Append(m, Box(glm::vec3(0.008f, 0.001f, 0.0016f)), Translate(glm::vec3(0.006f, top + 0.009f, 0.068f)),
               Rgb(0x202020));
        break;
      }
      case HandExtra::Strap:
        AddBand(m, 0.035f, ArmY(0.035f), kArmRx * 1.07f, kArmRy * 1.07f, 0.012f, Rgb(s.extraColour));
        Append(m, RoundedBox(glm::vec3(0.013f, 0.004f, 0.011f), 0.003f, 2),
               Translate(glm::vec3(0, ArmY(0.035f) + kArmRy * 1.07f + 0.002f, 0.035f)), Rgb(s.accentColour));
        break;
      case HandExtra::Bracelet:
        Append(m, Torus(kArmRy * 1.1f, 0.007f, 24, 8),
               Translate(glm::vec3(0, ArmY(0.05f), 0.05f)) * Scale({kArmRx / kArmRy, 1, 1}) *
                   Rotate(0.5f * kPi, {1, 0, 0}),
               Rgb(s.extraColour));
        break;
      case HandExtra::Ruffle: {
        // Alternating puffs around the wrist.
        const int n = 14;
        for (int k = 0; k < n; ++k) {
          const float a = 2.0f * kPi * k / n;
          const glm::vec3 p(0.066f * dmath::cos(a), ArmY(0.12f) + 0.012f + 0.047f * dmath::sin(a), 0.12f);
          Append(m, Sphere(0.022f, 10, 7), Translate(p) * Scale({1, 1, 0.6f}),
                 Rgb(k % 2 ? s.cuffColour : s.accentColour));
        }
        break;
      }
      case HandExtra::Stitches:
        Append(m, Capsule(glm::vec3(-0.05f, 0, 0.09f), glm::vec3(0.05f, 0, 0.2f), 0.002f, 0.002f, 6, 2),
               Translate(glm::vec3(0, ArmY(0.15f) + kArmRy - 0.0005f, 0)), Rgb(s.extraColour));
        break;
      default:
        break;
    }
  }
  return m;
}

MeshData BuildPalm(const HandStyle& s, glm::vec3 at) {
  MeshData m = s.boxy ? RoundedBox(kPalmHalf, 0.012f, 2) : RoundedBox(kPalmHalf, 0.024f, 4, 8);
  // How far the back falls away to the sides (a robot's stays a slab).
  const float sideFall = s.boxy ? 0.0f : 0.3f;
  for (size_t i = 0; i < m.positions.size(); ++i) {
    glm::vec3& p = m.positions[i];
    p.z -= kPalmHalf.z;
    // Narrower at the wrist, a little thinner toward the knuckles.
    const float t = std::clamp(-p.z / (2.0f * kPalmHalf.z), 0.0f, 1.0f);
    // Round the footprint's corners: pull the square toward a superellipse.
    const glm::vec2 f(p.x / kPalmHalf.x, (p.z + kPalmHalf.z) / kPalmHalf.z);
    const float square = std::max(std::abs(f.x), std::abs(f.y));
    // The heel half of a flesh hand rounds toward an ellipse, so it flows into the wrist
    // instead of ending in a straight edge; the knuckle half keeps its squarer corners.
    const float e = s.boxy ? 4.0f : 4.0f - 1.8f * glm::smoothstep(0.0f, 1.0f, f.y);
    const float super = dmath::pow(dmath::pow(std::abs(f.x), e) + dmath::pow(std::abs(f.y), e), 1.0f / e);
    if (super > 1e-6f) {
      const float k = square / super;
      p.x *= k;
      p.z = (p.z + kPalmHalf.z) * k - kPalmHalf.z;
    }
    // Narrower at the wrist; a flesh hand narrows further over its heel half to meet the
    // arm (the knuckle half, which sets the hand's width, is as it was).
    const float heel = std::max(0.0f, 1.0f - 2.0f * t);
    p.x *= 0.86f + 0.14f * t - (s.boxy ? 0.0f : 0.12f * heel * heel);
    // A low dome over the back of the hand, a little thinner toward the knuckles, falling
    // away to the sides so the back reads round rather than as a slab (the crown, and so
    // the hand's bounds, stay where they were).
    if (p.y > 0)
      p.y = p.y * (1.0f - 0.16f * t) * (1.0f - sideFall * f.x * f.x) +
            0.007f * (1.0f - f.x * f.x) * std::max(0.0f, p.y / kPalmHalf.y);
    p.x -= 0.006f * (1.0f - t);  // the heel of the thumb side
  }
  if (s.boxy) {
    Paint(m, Rgb(s.skin));
  } else {
    ShadeSkin(m, s, at, s.extra == HandExtra::Spots || s.extra2 == HandExtra::Spots);
  }
  // Height of the back of the hand, so decorations sit on it rather than in it.
  const float dome = s.boxy ? 0.0f : 0.007f;
  auto top = [&](float x, float z) {
    const float t = std::clamp(-z / (2.0f * kPalmHalf.z), 0.0f, 1.0f), f = x / kPalmHalf.x;
    return kHalfThick * (1.0f - 0.16f * t) * (1.0f - sideFall * f * f) + dome * (1.0f - f * f);
  };
  auto onTop = [&](float x, float z, float lift) { return glm::vec3(x, top(x, z) + lift, z); };
  for (HandExtra e : {s.extra, s.extra2}) {
    switch (e) {
      case HandExtra::GloveLines:
        for (float x : {-0.03f, 0.0f, 0.03f})
          Append(m, Capsule(onTop(x, -0.05f, -0.0008f), onTop(x * 1.1f, -0.135f, -0.0008f), 0.0034f, 0.0034f, 6, 2),
                 glm::mat4(1), Rgb(s.extraColour));
        break;
      case HandExtra::Stitches: {
        const glm::vec3 a = onTop(-0.05f, -0.035f, 0.0f), b = onTop(0.045f, -0.14f, 0.0f);
        Append(m, Capsule(a, b, 0.0026f, 0.0026f, 6, 2), glm::mat4(1), Rgb(s.extraColour));
        const glm::vec3 d = glm::normalize(b - a), side = glm::normalize(glm::cross(d, glm::vec3(0, 1, 0)));
        for (int k = 1; k <= 6; ++k) {
          const glm::vec3 c = a + (b - a) * (k / 7.0f);
          const glm::vec3 p = c - 0.012f * side, q = c + 0.012f * side;
          Append(m, Capsule(onTop(p.x, p.z, 0.0f), onTop(q.x, q.z, 0.0f), 0.0021f, 0.0021f, 6, 2), glm::mat4(1),
                 Rgb(s.extraColour));
        }
        break;
      }
      case HandExtra::RobotParts: {
        const glm::vec4 led = Rgb(s.accentColour), dark = Rgb(s.extraColour);
        const float y = top(0.0f, -0.09f);
        Append(m, Cylinder(glm::vec3(0, y - 0.002f, -0.09f), glm::vec3(0, y + 0.004f, -0.09f), 0.026f, 0.024f, 20),
               glm::mat4(1), dark);
        Append(m, Cylinder(glm::vec3(0, y + 0.004f, -0.09f), glm::vec3(0, y + 0.0055f, -0.09f), 0.017f, 0.017f, 20),
               glm::mat4(1), led);
        for (float x : {-0.06f, 0.06f})
          for (float z : {-0.025f, -0.165f})
            Append(m, Sphere(0.006f, 8, 6), Translate(onTop(x, z, -0.001f)) * Scale({1, 0.6f, 1}), dark);
        break;
      }
      default:
        break;
    }
  }
  return m;
}

// Collects parts in order while the chains are built. It keeps only a reference to the style,
// which must outlive it.
struct Builder {
  const HandStyle& s;
  Model model;

  // The returned index serves as the parent of the next part, so a parent has to be added before
  // its children.
  int Add(std::string name, int parent, glm::vec3 pivot, MeshData mesh) {
    model.parts.push_back({std::move(name), parent, pivot, std::move(mesh)});
    return static_cast<int>(model.parts.size() - 1);
  }

  // One finger: three segments, each a child of the last, oriented by `orient`.
  void Finger(const std::string& name, glm::vec3 knuckle, float r, std::array<float, 3> len, const glm::mat4& orient,
              glm::vec3 dir, int fingerIndex) {
    // Part 1 is the palm, as added by Build.
    int parent = 1;
    glm::vec3 pivot = knuckle;
    for (int k = 0; k < 3; ++k) {
      // Each segment starts a little thinner than the last one ended: for r = 0.0204 the first
      // tapers to 0.0196 and the second starts at 0.0190.
      const float r0 = r * (1.0f - 0.07f * k), r1 = r0 * 0.96f;
      const float l = len[k] * s.fingerLength;
      MeshData mesh = Segment(s, r0, r1, l, orient);
      const glm::vec3 at = RestPivot(model, parent) + pivot;
      if (s.boxy) {
        Paint(mesh, Rgb(s.skin));
        Append(mesh, Sphere(r0 * 0.82f, 10, 8), glm::mat4(1), Rgb(s.extraColour));
        if (k == 2) {
          Append(mesh, RoundedBox(glm::vec3(0.7f * r1, 0.3f * r1, 0.32f * l), 0.2f * r1, 2),
                 orient * Translate(glm::vec3(0, -0.62f * r1, -0.72f * l)), Rgb(s.extraColour));
        }
      } else {
        ShadeSkin(mesh, s, at, s.extra == HandExtra::Spots || s.extra2 == HandExtra::Spots);
      }
      // A nail colour of 0 means no nail, even with rainbowNails set, so pure black cannot be used
      // as a nail colour.
      if (k == 2 && s.nail != 0) {
        AddNail(mesh, s, r1, l, orient, s.rainbowNails ? kRainbow[fingerIndex % 5] : s.nail);
      }
      // Ring is read only from the first extra slot and GemRing only from the second.
      if (k == 0 && name == "Ring" && (s.extra == HandExtra::Ring || s.extra2 == HandExtra::GemRing)) {
        const float z = -0.55f * l;
        Append(mesh, Torus(r0 * 1.0f, 0.0042f, 20, 6),
               orient * Translate(glm::vec3(0, 0, z)) * Scale({0.93f, kFlatten, 1}) * Rotate(0.5f * kPi, {1, 0, 0}),
               Rgb(s.extraColour));
        if (s.extra2 == HandExtra::GemRing) {
          Append(mesh, Sphere(0.0075f, 10, 8), orient * Translate(glm::vec3(0, kFlatten * r0 + 0.004f, z)),
                 Rgb(s.accentColour));
        }
      }
      parent = Add(name + std::to_string(k + 1), parent, pivot, std::move(mesh));
      // The next joint lies at this segment's end, relative to this part. dir must agree with
      // orient, or the segments would come apart.
      pivot = dir * l;
    }
  }
};

Model Build(const HandStyle& s) {
  Builder b{s, {}};
  // The forearm and palm share the wrist point; the palm's own offset is zero, so both are shaded
  // with the same place.
  b.Add("Forearm", -1, glm::vec3(0, kHalfThick, 0), BuildForearm(s, glm::vec3(0, kHalfThick, 0)));
  b.Add("Palm", 0, glm::vec3(0.0f), BuildPalm(s, glm::vec3(0, kHalfThick, 0)));

  // The thumb lies half on its side, angled out toward -x (a right hand, palm down).
  const float tr = 0.024f * s.fingerThickness;
  {
    // The first thumb segment grows out of the palm's side toward the index finger.
    int parent = 1;
    // Tilted segments need more clearance than flat ones, so the height uses the wider 0.93
    // factor: with tr = 0.024 the centre lies 0.0228 above the desk and the thumb reaches about
    // 0.0208 down.
    glm::vec3 pivot(-0.066f, 0.93f * tr - kHalfThick + 0.0005f, -0.05f);
    const glm::vec3 dirs[3] = {glm::normalize(glm::vec3(-0.62f, 0, -0.78f)),
                               glm::normalize(glm::vec3(-0.4f, 0, -0.92f)),
                               glm::normalize(glm::vec3(-0.45f, 0.0f, -0.89f))};
    const float lens[3] = {0.068f, 0.052f, 0.044f};
    for (int k = 0; k < 3; ++k) {
      const float r0 = tr * (1.0f - 0.06f * k), r1 = r0 * 0.95f;
      // The square root softens long or short fingers on the thumb: 1.28 becomes about 1.13.
      const float l = lens[k] * std::sqrt(s.fingerLength);
      // The roll about the thumb's own axis is applied before the yaw, so it does not change where
      // the segment points.
      const glm::mat4 orient = Yaw(dirs[k]) * Rotate(-0.45f, {0, 0, 1});
      MeshData mesh = Segment(s, r0, r1, l, orient);
      if (s.boxy) {
        Paint(mesh, Rgb(s.skin));
        Append(mesh, Sphere(r0 * 0.82f, 10, 8), glm::mat4(1), Rgb(s.extraColour));
      } else {
        ShadeSkin(mesh, s, RestPivot(b.model, parent) + pivot,
                  s.extra == HandExtra::Spots || s.extra2 == HandExtra::Spots);
      }
      if (k == 2 && s.nail != 0) AddNail(mesh, s, r1, l, orient, s.rainbowNails ? kRainbow[4] : s.nail);
      parent = b.Add("Thumb" + std::to_string(k + 1), parent, pivot, std::move(mesh));
      pivot = dirs[k] * l;
    }
  }
  int index = 0;
  for (const auto& f : kFingers) {
    const float r = f.r * s.fingerThickness;
    // Centre each finger so its underside rests on the desk.
    const glm::vec3 knuckle(f.x, kFlatten * r - kHalfThick + 0.0005f, f.z);
    // The identity matrix leaves segments along -z, matching the direction passed with it.
    b.Finger(f.name, knuckle, r, f.len, glm::mat4(1), glm::vec3(0, 0, -1), index++);
  }
  return b.model;
}

}  // namespace

Model MakeHand(std::string_view name) {
  const HandStyle* s = FindHandStyle(name);
  if (!s) {
    Debug::LogWarning("MakeHand: unknown hand \"" + std::string(name) + "\", using Hand01_Base");
    // The warning names this entry in plain text, so the two have to change together.
    s = &HandStyles().front();
  }
  return Build(*s);
}

}  // namespace qh::gen
