/*
 * Builds the six boss weapons as models of named parts. Each builder traces its blade as a top and
 * a bottom curve along x, passes the profile through Dress, extrudes it with BuildBlade and adds
 * the fittings, then returns what the Assembler finishes. The blade reaches toward -x with its
 * cutting edge down, the handle toward +x, and the flats face +z and -z. The blade goes in first,
 * because the index Add returns for it is what the other parts are attached to. A table pairs each
 * builder with its name and colours, and the public functions at the end read only that table.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "content/gen/colour.h"
#include "content/gen/knife_kit.h"
#include "content/gen/knives.h"
#include "content/gen/shapes.h"
#include "engine/core/det_math.h"

namespace qh::gen {

namespace {

using namespace knife;

// Blood on the flats, for the meaner adult bosses.
void Stains(MeshData& m, glm::vec3 at, float spread, float halfThickness, int count, unsigned seed) {
  // The spots come from k and seed alone, so the same arguments give the same pattern. Each sits
  // 0.3 to 1.0 of spread from `at`, with its height halved, on the +z face. With spread 0.12 and
  // seed 1, spot 0 has r = 0.12 * (0.3 + 0.07) = 0.044.
  for (int k = 0; k < count; ++k) {
    const float a = 2.3f * k + seed, r = spread * (0.3f + 0.7f * std::fmod(0.37f * k + 0.1f * seed, 1.0f));
    const glm::vec3 p = at + glm::vec3(r * dmath::cos(a), 0.5f * r * dmath::sin(a), halfThickness);
    // Radius from 0.008 up to 0.02; the z scale of 0.12 then flattens the ball into a thin drop on
    // the steel.
    const float s = 0.008f + 0.012f * std::fmod(0.61f * k + 0.3f, 1.0f);
    Append(m, Sphere(s, 10, 6), Translate(p) * Scale({1.4f, 1, 0.12f}), Rgb(0x6E0E12));
  }
}

// One axe bit below a handle at height hy: an edge curve at the bottom, flaring up to the eye.
BladeProfile AxeBit(float xc, float halfWidth, float eyeHalf, float hy, float edgeLift) {
  // Needs eyeHalf below halfWidth, since the flare divides by their difference.
  const float x0 = xc - halfWidth, x1 = xc + halfWidth;
  // A parabola: y = 0 under the eye, rising to edgeLift at both tips.
  auto bottom = [=](float u) {
    const float s = 2.0f * u - 1.0f;
    return edgeLift * s * s;
  };
  // Level at hy + 0.03 across the eye, then falling to edgeLift at the tips, where it meets the
  // edge and closes the blade to a point. The square root makes it drop fast beside the eye: for
  // the battle axe, 0.08 from the middle, f = 0.03 / 0.12 = 0.25 and the height is 0.36 - 0.31 *
  // 0.5 = 0.205.
  auto top = [=](float u) {
    const float s = std::abs(2.0f * u - 1.0f) * halfWidth;
    if (s <= eyeHalf) return hy + 0.03f;
    const float f = (s - eyeHalf) / (halfWidth - eyeHalf);
    return hy + 0.03f - (hy + 0.03f - edgeLift) * dmath::pow(f, 0.5f);
  };
  return SampleProfile(64, x0, x1, top, bottom);
}

// A butcher's cleaver: a tall blade with a ground bevel and a bright honed edge, a hanging
// hole with a polished rim, a steel bolster and wooden scales riveted to a full tang.
Model GiantCleaver(const Look& L) {
  // The edge is a shallow belly, 0 in the middle and 0.018 at both ends, under a spine that climbs
  // from 0.28 at the far end to 0.295 at the handle.
  Assembler a;
  const float x0 = -0.48f, top = 0.28f;
  BladeProfile p = SampleProfile(
      32, x0, 0.0f, [&](float u) { return top + 0.015f * u; },
      [](float u) { return 0.018f * dmath::pow(2.0f * u - 1.0f, 2.0f); });
  p.thickness = 0.022f;
  p.bevel = 0.08f;
  // A honed height above 0 is what makes BuildBlade use its ground look; without it, ground and
  // flatShade have no effect.
  p.honed = 0.012f;
  p.flatShade = 0.4f;
  p = knife::Dress(p, L);
  // Set after Dress, so this mix is the bevel colour BuildBlade gets whatever Dress returns.
  p.ground = Mix(L.steel, L.edge, 0.7f);
  MeshData bladeMesh = BuildBlade(p);
  // Taken from the dressed profile, so that the details set on the flats follow the thickness
  // really built.
  const float t = 0.5f * p.thickness;
  const glm::vec3 hole(x0 + 0.075f, top - 0.065f, 0.0f);
  // The blade is not cut: a dark plug stands in for the hole, 0.001 proud of each flat so that its
  // ends do not share a plane with the steel.
  Append(bladeMesh, Cylinder(hole - glm::vec3(0, 0, t + 0.001f), hole + glm::vec3(0, 0, t + 0.001f), 0.026f, 0.026f, 20),
         glm::mat4(1), L.toy ? L.wrap : Rgb(0x141518));
  for (float side : {-1.0f, 1.0f})
    Append(bladeMesh, Torus(0.029f, 0.0045f, 24, 6),
           Translate(hole + glm::vec3(0, 0, side * (t + 0.001f))) * Rotate(0.5f * kPi, {1, 0, 0}), L.edge);
  if (L.toy) {
    Append(bladeMesh, knife::Face({-0.26f, 0.16f, t}, 0.1f));
  } else {
    Stains(bladeMesh, {-0.2f, 0.11f, 0}, 0.12f, t, 9, 1);
  }
  const int blade = a.Add("Blade", -1, {}, bladeMesh);
  // The handle's centre line, 0.235: the guard, 0.044 to each side of it, then tops out at 0.279,
  // just under the spine. Along x the guard runs from -0.002, inside the blade, to 0.042, where
  // the handle starts.
  const float hy = top - 0.045f;
  MeshData guard;
  Append(guard, RoundedBox({0.022f, 0.044f, t + 0.006f}, 0.008f, 2), Translate({0.02f, hy, 0}), L.metal);
  a.Add("Guard", blade, {0.02f, hy, 0}, guard);
  MeshData handle;
  const float hx0 = 0.042f, hx1 = 0.42f, hc = 0.5f * (hx0 + hx1), hh = 0.5f * (hx1 - hx0);
  // The tang shows as a steel line between the scales, along the top and the bottom.
  Append(handle, RoundedBox({hh, 0.039f, 0.007f}, 0.006f, 2), Translate({hc, hy, 0}), L.toy ? L.wrap : L.metal);
  // The scales are 0.004 lower than the tang on each side and 0.02 thicker, which leaves the
  // tang's rim as the steel line.
  Append(handle, RoundedBox({hh - 0.002f, 0.035f, 0.027f}, 0.022f, 3), Translate({hc, hy, 0}), L.handle);
  const glm::vec4 rivet = L.toy ? L.wrap : Rgb(0xD6B260);
  for (float x : {0.085f, 0.2f, 0.315f})
    for (float side : {-1.0f, 1.0f})
      Append(handle, Sphere(0.012f, 12, 8), Translate({x, hy, side * 0.026f}) * Scale({1, 1, 0.5f}), rivet);
  a.Add("Handle", blade, {hx0, hy, 0}, handle);
  return a.Finish();
}

// The head hangs below a handle that runs right through it. The bevel of 0.17 is nearly half the
// head's height in the middle; toward the tips, where the head gets lower, BuildBlade holds it to
// 0.6 of the height.
Model BattleAxe(const Look& L) {
  Assembler a;
  const float hy = 0.33f, xc = -0.38f;
  BladeProfile bit = AxeBit(xc, 0.17f, 0.05f, hy, 0.05f);
  bit.thickness = 0.05f;
  bit.bevel = 0.17f;
  bit = knife::Dress(bit, L);
  MeshData head = BuildBlade(bit);
  // The poll: a blunt block on the back of the head.
  Append(head, RoundedBox({0.05f, 0.035f, 0.032f}, 0.01f, 2), Translate({xc, hy + 0.045f, 0}), L.spine);
  if (L.toy) Append(head, knife::Face({xc, 0.2f, 0.5f * bit.thickness}, 0.1f));
  const int blade = a.Add("Blade", -1, {}, head);
  MeshData guard;
  Append(guard, Cylinder({-0.25f, hy, 0}, {-0.21f, hy, 0}, 0.034f, 0.034f, 16), glm::mat4(1), L.metal);
  a.Add("Guard", blade, {-0.23f, hy, 0}, guard);
  MeshData handle;
  Append(handle, knife::RoundBar(-0.54f, 0.58f, hy, 0.026f, 0.03f), glm::mat4(1), L.handle);
  Append(handle, knife::Bands(0.36f, 0.54f, hy, 0.031f, 6, 0.016f), glm::mat4(1), L.wrap);
  Append(handle, Sphere(0.036f, 12, 8), Translate({0.58f, hy, 0}), L.metal);
  a.Add("Handle", blade, {-0.2f, hy, 0}, handle);
  return a.Finish();
}

// Spine and edge share one curve, base, which lifts the point 0.075 above the heel. Where Ramp is
// 0 the edge rises to the spine and forms the point; where it is 1 the blade has its full width w.
Model Katana(const Look& L) {
  Assembler a;
  const float w = 0.056f;
  auto base = [](float u) { return 0.075f * (1.0f - u) * (1.0f - u); };
  BladeProfile p = SampleProfile(
      80, -0.88f, 0.0f, [&](float u) { return base(u) + w; },
      [&](float u) { return base(u) + w * (1.0f - std::sqrt(Ramp(u, 0.07f))); });
  p.thickness = 0.009f;
  p.bevel = 0.026f;
  p = knife::Dress(p, L);
  MeshData bladeMesh = BuildBlade(p);
  const float t = 0.5f * p.thickness;
  // The face sits about halfway along, so base(0.5) plus half the width puts it midway between
  // edge and spine.
  if (L.toy) Append(bladeMesh, knife::Face({-0.45f, base(0.5f) + 0.5f * w, t}, 0.045f));
  const int blade = a.Add("Blade", -1, {}, bladeMesh);
  const float hy = 0.5f * w;
  MeshData guard;
  // An oval guard, so it clears the desk when the edge lands.
  const glm::mat4 oval = Translate({0, hy, 0}) * Scale({1, 0.62f, 1}) * Translate({0, -hy, 0});
  // The scaling is done about hy, not y = 0, so the guard stays centred on the handle; its upright
  // radius becomes 0.062 * 0.62 = 0.038.
  Append(guard, Cylinder({0.012f, hy, 0}, {0.022f, hy, 0}, 0.062f, 0.062f, 24), oval, L.toy ? L.wrap : Rgb(0x25262A));
  // The ring is turned upright before it is squashed, so it gets the same oval as the disc it
  // rims.
  Append(guard, Torus(0.062f, 0.004f, 28, 6), oval * Translate({0.017f, hy, 0}) * Rotate(0.5f * kPi, {0, 0, 1}),
         L.metal);
  Append(guard, RoundedBox({0.012f, 0.5f * w + 0.003f, t + 0.003f}, 0.003f, 2), Translate({0.0f, hy, 0}), L.metal);
  a.Add("Guard", blade, {0.017f, hy, 0}, guard);
  MeshData handle;
  const glm::vec3 half(0.14f, 0.024f, 0.02f);
  Append(handle, RoundedBox(half, 0.016f, 3), Translate({0.165f, hy, 0}), L.handle);
  // The diamond wrap pattern on both faces.
  for (int k = 0; k < 7; ++k) {
    // Turned by 45 degrees, a diamond is about 0.031 wide, less than the step of 0.038, so
    // neighbours stay apart. Each is sunk 0.0015 into the handle to leave no gap.
    for (float side : {-1.0f, 1.0f}) {
      Append(handle, Box({0.011f, 0.011f, 0.002f}),
             Translate({0.05f + 0.038f * k, hy, side * (half.z + 0.0005f)}) * Rotate(0.25f * kPi, {0, 0, 1}), L.wrap);
    }
  }
  Append(handle, Capsule({0.305f, hy, 0}, {0.312f, hy, 0}, 0.026f, 0.026f, 14, 3), Scale({1, 1, 0.85f}), L.metal);
  a.Add("Handle", blade, {0.025f, hy, 0}, handle);
  return a.Finish();
}

// The bar is a slab with a round nose, the chain a second, thinner blade through it, and the motor
// body carries the guard and both handles.
Model Chainsaw(const Look& L) {
  Assembler a;
  const float x0 = -0.64f, x1 = 0.02f, yc = 0.1f, r = 0.05f;
  // Half the height at u: a circle of radius r + extra at the nose, then constant. For the bar,
  // 0.02 in from the tip, dx = -0.03 and the half height is sqrt(0.0025 - 0.0009) = 0.04.
  auto half = [&](float u, float extra) {
    const float x = x0 + (x1 - x0) * u, dx = x - (x0 + r + extra);
    const float rr = r + extra;
    return dx < 0 ? std::sqrt(std::max(0.0f, rr * rr - dx * dx)) : rr;
  };
  BladeProfile bar = SampleProfile(
      40, x0, x1, [&](float u) { return yc + half(u, 0.0f); }, [&](float u) { return yc - half(u, 0.0f); });
  bar.thickness = 0.016f;
  // No bevel and full bluntness ask for a square section instead of a cutting edge.
  bar.bevel = 0.0f;
  bar.bluntness = 1.0f;
  bar = knife::Dress(bar, L);
  // BuildBlade paints the underside with the edge colour; this makes it match the top, and has to
  // follow Dress to last.
  bar.edge = bar.spine;
  MeshData mesh = BuildBlade(bar);
  // The chain: the bar's outline grown by the teeth, thinner so the bar shows in the middle.
  const float teeth = L.toy ? 0.006f : 0.013f;
  // 260 steps over a length of 0.672 give each 0.03 tooth about 12 samples; far fewer would blur
  // the teeth.
  BladeProfile chain = SampleProfile(
      260, x0 - 0.012f, x1,
      [&](float u) {
        const float x = (x0 - 0.012f) + (x1 - x0 + 0.012f) * u;
        // Toys get round cosine bumps, the others a ramp that climbs from 0 to 1 and drops back. x
        // is mostly negative, and without abs the remainder would be too, turning the teeth
        // inward. At x = -0.045 the ramp is at 0.5.
        const float saw = L.toy ? 0.5f + 0.5f * dmath::cos(x * 2.0f * kPi / 0.03f) : std::fmod(std::abs(x) / 0.03f, 1.0f);
        return yc + half(std::max(0.0f, (x - x0) / (x1 - x0)), 0.012f) + teeth * saw;
      },
      [&](float u) {
        // The same saw as on the top, so the teeth below mirror those above.
        const float x = (x0 - 0.012f) + (x1 - x0 + 0.012f) * u;
        const float saw = L.toy ? 0.5f + 0.5f * dmath::cos(x * 2.0f * kPi / 0.03f) : std::fmod(std::abs(x) / 0.03f, 1.0f);
        return yc - half(std::max(0.0f, (x - x0) / (x1 - x0)), 0.012f) - teeth * saw;
      });
  chain.thickness = 0.011f;
  chain.bevel = 0.008f;
  // The teeth stand on both rims, so both are bevelled and take the bright edge colour. This
  // profile does not pass through Dress, so its colours and the toy's bluntness are set here.
  chain.doubleEdged = true;
  chain.flat = L.toy ? L.wrap : Rgb(0x2B2E33);
  chain.spine = chain.flat;
  chain.edge = L.toy ? Mix(L.wrap, glm::vec4(1.0f), 0.5f) : Rgb(0xDDE3EA);
  if (L.toy) chain.bluntness = 0.5f;
  Append(mesh, BuildBlade(chain));
  if (L.toy) Append(mesh, knife::Face({-0.3f, yc, 0.5f * bar.thickness}, 0.045f));
  const int blade = a.Add("Blade", -1, {}, mesh);

  const glm::vec4 orange = L.toy ? L.handle : Rgb(0xF06A1A), black = L.toy ? L.wrap : Rgb(0x1F2126);
  MeshData body;
  // The body starts at x = 0.01 and the bar ends at 0.02, so the bar is rooted inside it.
  Append(body, RoundedBox({0.16f, 0.105f, 0.085f}, 0.04f, 3), Translate({0.17f, 0.14f, 0}), orange);
  Append(body, Cylinder({0.08f, 0.12f, 0.085f}, {0.08f, 0.12f, 0.095f}, 0.05f, 0.045f, 20), glm::mat4(1), black);
  for (int k = 0; k < 4; ++k)
    Append(body, Box({0.006f, 0.012f, 0.06f}), Translate({0.15f + 0.028f * k, 0.245f, 0}), black);
  const int bodyPart = a.Add("Body", blade, {0.17f, 0.14f, 0}, body);
  MeshData guard;
  Append(guard, RoundedBox({0.008f, 0.075f, 0.07f}, 0.006f, 2), Translate({0.0f, 0.27f, 0}) * Rotate(-0.25f, {0, 0, 1}),
         black);
  a.Add("Guard", bodyPart, {0.0f, 0.27f, 0}, guard);
  MeshData handle;
  const glm::vec3 loop[] = {{0.03f, 0.2f, 0}, {0.07f, 0.31f, 0}, {0.25f, 0.31f, 0}, {0.31f, 0.2f, 0}};
  // Neighbouring capsules share a loop point, and their round ends close the corners. The first
  // and last points lie inside the body, which hides the ends.
  for (int k = 0; k < 3; ++k) Append(handle, Capsule(loop[k], loop[k + 1], 0.017f, 0.017f, 12, 3), glm::mat4(1), black);
  Append(handle, Capsule({0.33f, 0.09f, 0}, {0.5f, 0.11f, 0}, 0.022f, 0.022f, 12, 3), glm::mat4(1), black);
  Append(handle, Box({0.012f, 0.01f, 0.01f}), Translate({0.38f, 0.07f, 0}), L.toy ? L.steel : Rgb(0xD8262B));
  a.Add("Handle", bodyPart, {0.31f, 0.2f, 0}, handle);
  return a.Finish();
}

Model DoubleAxe(const Look& L) {
  Assembler a;
  const float hy = 0.4f, xc = -0.32f;
  BladeProfile bit = AxeBit(xc, 0.2f, 0.045f, hy, 0.06f);
  bit.thickness = 0.045f;
  bit.bevel = 0.18f;
  bit = knife::Dress(bit, L);
  MeshData head = BuildBlade(bit);
  // The upper bit mirrors the lower one about the handle.
  const MeshData lower = head;
  // Maps y to 0.8 - y: the edge's middle goes from 0 to 0.8, and the two spines, at 0.43 and 0.37,
  // overlap at the handle. The source is a copy because head itself is being added to.
  Append(head, lower, Translate({0, 2.0f * hy, 0}) * Scale({1, -1, 1}));
  // Added after the mirroring, so there is one face, on the upper bit, and no upside-down twin.
  if (L.toy) Append(head, knife::Face({xc, hy + 0.17f, 0.5f * bit.thickness}, 0.08f));
  const int blade = a.Add("Blade", -1, {}, head);
  MeshData guard;
  // Covers heights 0.36 to 0.44 and so wraps the band where the two bits overlap.
  Append(guard, Cylinder({xc - 0.06f, hy, 0}, {xc + 0.06f, hy, 0}, 0.04f, 0.04f, 16), glm::mat4(1), L.metal);
  a.Add("Guard", blade, {xc, hy, 0}, guard);
  MeshData handle;
  Append(handle, knife::RoundBar(xc - 0.1f, 0.62f, hy, 0.027f, 0.03f), glm::mat4(1), L.handle);
  Append(handle, knife::Bands(0.38f, 0.58f, hy, 0.031f, 7, 0.014f), glm::mat4(1), L.wrap);
  Append(handle, Sphere(0.04f, 12, 8), Translate({0.63f, hy, 0}), L.metal);
  a.Add("Handle", blade, {xc + 0.06f, hy, 0}, handle);
  return a.Finish();
}

// The blade follows a centre curve that climbs steeply from the point and levels out toward the
// heel, 0.05 to 0.22, while the width grows from 0 to 0.135. Top and bottom lie half a width
// either side.
Model Scythe(const Look& L) {
  Assembler a;
  auto centre = [](float u) { return 0.05f + 0.17f * std::sqrt(u); };
  auto width = [](float u) { return 0.135f * dmath::pow(u, 0.55f); };
  BladeProfile p = SampleProfile(
      72, -0.9f, 0.0f, [&](float u) { return centre(u) + 0.5f * width(u); },
      [&](float u) { return centre(u) - 0.5f * width(u); });
  p.thickness = 0.01f;
  p.bevel = 0.03f;
  p = knife::Dress(p, L);
  MeshData mesh = BuildBlade(p);
  if (L.toy) Append(mesh, knife::Face({-0.3f, centre(0.67f), 0.5f * p.thickness}, 0.04f));
  const int blade = a.Add("Blade", -1, {}, mesh);
  // The heel takes its height from the blade's centre curve, so the shaft stays joined to the
  // blade if that curve changes.
  const glm::vec3 heel(0.02f, centre(1.0f), 0), end(0.58f, 0.62f, 0);
  MeshData guard;
  Append(guard, Cylinder(heel - glm::vec3(0.02f, 0, 0), heel + glm::vec3(0.035f, 0.012f, 0), 0.03f, 0.028f, 16),
         glm::mat4(1), L.metal);
  a.Add("Guard", blade, heel, guard);
  MeshData handle;
  Append(handle, Capsule(heel, end, 0.022f, 0.025f, 14, 3), glm::mat4(1), L.handle);
  const int handlePart = a.Add("Handle", blade, heel, handle);
  MeshData grip;
  // A point 55 % of the way up the shaft, about (0.33, 0.44); computed from its ends, so the side
  // grip stays on the shaft if either moves.
  const glm::vec3 g = heel + 0.55f * (end - heel);
  Append(grip, Capsule(g, g + glm::vec3(-0.03f, 0.12f, 0), 0.017f, 0.02f, 12, 3), glm::mat4(1), L.wrap);
  a.Add("Grip", handlePart, g, grip);
  return a.Finish();
}

// Child bosses start two toy looks along, so the first boss does not wear the first knife's colours.
constexpr knife::Blueprint kBossRows[] = {
    {.name = "Butcher's cleaver", .build = GiantCleaver, .handle = 0x6B4226, .wrap = 0x3A2A20, .metal = 0x9AA0A8},
    {.name = "Battle axe", .build = BattleAxe, .handle = 0x7A4B2A, .wrap = 0x2A1C14, .metal = 0x8C929A,
     .darkBlade = true},
    {.name = "Katana", .build = Katana, .handle = 0x16161C, .wrap = 0xECECEC, .metal = 0xD4A840},
    {.name = "Chainsaw", .build = Chainsaw, .handle = 0x1F2126, .wrap = 0x1F2126, .metal = 0x8C929A},
    {.name = "Double axe", .build = DoubleAxe, .handle = 0x4A2F1E, .wrap = 0xB0242B, .metal = 0xD4A840,
     .darkBlade = true},
    {.name = "Scythe", .build = Scythe, .handle = 0x2C2024, .wrap = 0x4A3A30, .metal = 0x8C929A, .darkBlade = true},
};
// Count, names and builders all come from this one table, so a boss added as a row cannot leave
// them out of step.
constexpr knife::Blueprints kBosses{.rows = kBossRows, .maker = "MakeBoss", .kind = "boss", .toyOffset = 2};

}  // namespace

int BossCount() { return kBosses.Count(); }
std::string_view BossName(int i) { return kBosses.Name(i); }
Model MakeBoss(int i, bool child) { return kBosses.Make(i, child); }

}  // namespace qh::gen
