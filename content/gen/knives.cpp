/*
 * Builds six kitchen and field blades from code and renders a picture of a finished one. Each
 * builder samples an upper and a lower outline, dresses the profile with the look, builds the
 * blade mesh, then hangs a guard and a handle on it as children. Dress has to run before
 * BuildBlade and before t is read, since toy looks thicken the blade and the fittings are sized
 * from that half thickness. The public functions go through one table, so a row's position is the
 * knife's index.
 */
#include "content/gen/knives.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "content/gen/colour.h"
#include "content/gen/knife_kit.h"
#include "content/gen/render_model.h"
#include "content/gen/shapes.h"
#include "engine/core/det_math.h"

namespace qh::gen {

namespace {

using namespace knife;

// Design coordinates: the heel of the blade at x = 0, blade toward -x, handle toward +x.

Model KitchenKnife(const Look& L) {
  Assembler a;
  const float tip = 0.045f;
  // u runs from the point (0) to the heel (1). Both curves start at tip, so the outline closes to
  // a point; the spine reaches its full 0.088 at u = 0.4 and the edge comes down to 0 at u = 0.5.
  BladeProfile p = SampleProfile(
      48, -0.40f, 0.0f, [&](float u) { return tip + (0.088f - tip) * std::sqrt(Ease(Ramp(u, 0.4f))); },
      [&](float u) { return tip * dmath::pow(1.0f - Ramp(u, 0.5f), 2.0f); });
  p.thickness = 0.006f;
  p.bevel = 0.024f;
  p = knife::Dress(p, L);
  const int blade = a.Add("Blade", -1, {}, BuildBlade(p));
  // Half the dressed thickness: 0.003 for an adult knife, 0.008 for a toy. Adding a margin to it
  // keeps the guard, handle and rivets outside the blade at either size.
  const float t = 0.5f * p.thickness;
  MeshData guard;
  Append(guard, RoundedBox({0.011f, 0.046f, t + 0.004f}, 0.005f, 2), Translate({0.008f, 0.047f, 0}), L.metal);
  a.Add("Guard", blade, {0.0f, 0.047f, 0}, guard);
  MeshData handle;
  Append(handle, RoundedBox({0.11f, 0.025f, t + 0.008f}, 0.012f, 3), Translate({0.13f, 0.05f, 0}), L.handle);
  for (float x : {0.06f, 0.13f, 0.20f})
    Append(handle, knife::Rivet(x, 0.05f, t + 0.0095f, 0.0055f), glm::mat4(1), L.metal);
  a.Add("Handle", blade, {0.02f, 0.05f, 0}, handle);
  return a.Finish();
}

Model Cleaver(const Look& L) {
  Assembler a;
  // No point here: at u = 0 the outline is still 0.142 tall. The edge bows from 0.010 at the front
  // to about 0.0024 near u = 0.69 and up to 0.004 at the heel, so its lowest point is not at y =
  // 0; Finish finds it from the mesh.
  BladeProfile p = SampleProfile(
      24, -0.32f, 0.0f, [](float u) { return 0.152f + 0.008f * u; },
      [](float u) { return 0.006f * (1.0f - u) + 0.004f * dmath::pow(2.0f * u - 1.0f, 2.0f); });
  p.thickness = 0.009f;
  p.bevel = 0.026f;
  p = knife::Dress(p, L);
  const int blade = a.Add("Blade", -1, {}, BuildBlade(p));
  // The hole is a dark disc standing 0.0008 proud of each face, not an opening in the mesh; at
  // exactly t it would share the blade's surface and flicker.
  const float t = 0.5f * p.thickness;
  // The hanging hole, dark through both faces.
  Append(a.Mesh(blade), knife::Rivet(-0.27f, 0.125f, t + 0.0008f, 0.016f), glm::mat4(1),
         L.toy ? L.wrap : Rgb(0x1C1E22));
  MeshData guard;
  Append(guard, Cylinder({0.0f, 0.125f, 0}, {0.03f, 0.125f, 0}, 0.024f, 0.022f, 16), glm::mat4(1), L.metal);
  a.Add("Guard", blade, {0.0f, 0.125f, 0}, guard);
  MeshData handle;
  Append(handle, knife::RoundBar(0.025f, 0.25f, 0.125f, 0.021f, 0.025f), glm::mat4(1), L.handle);
  Append(handle, knife::Bands(0.06f, 0.2f, 0.125f, 0.0245f, 2, 0.008f), glm::mat4(1), L.wrap);
  a.Add("Handle", blade, {0.03f, 0.125f, 0}, handle);
  return a.Finish();
}

Model Dagger(const Look& L) {
  Assembler a;
  const float c = 0.04f, h = 0.034f;
  // The two curves mirror each other about c, which also centres the guard and handle. Full width,
  // 0.006 to 0.074, is reached at u = 0.9.
  BladeProfile p = SampleProfile(
      32, -0.30f, 0.0f, [&](float u) { return c + h * dmath::pow(Ramp(u, 0.9f), 0.7f); },
      [&](float u) { return c - h * dmath::pow(Ramp(u, 0.9f), 0.7f); });
  p.thickness = 0.008f;
  p.bevel = 0.016f;
  p.doubleEdged = true;
  p = knife::Dress(p, L);
  const int blade = a.Add("Blade", -1, {}, BuildBlade(p));
  // The fuller is a darker capsule whose z scale brings its half-depth to t + 0.0004, so it shows
  // on both faces for thin and toy blades alike.
  const float t = 0.5f * p.thickness;
  // A fuller down the middle of each face.
  Append(a.Mesh(blade), Capsule({-0.22f, c, 0}, {-0.01f, c, 0}, 0.0045f, 0.0045f, 8, 2),
         Scale({1, 1, (t + 0.0004f) / 0.0045f}), Mix(L.steel, glm::vec4(0, 0, 0, 1), 0.25f));
  MeshData guard;
  // Short enough below that it stays clear of the desk when the edge lands.
  Append(guard, RoundedBox({0.009f, 0.038f, t + 0.007f}, 0.007f, 3), Translate({0.009f, c, 0}), L.metal);
  for (float s : {-1.0f, 1.0f}) Append(guard, Sphere(0.01f, 10, 8), Translate({0.009f, c + s * 0.04f, 0}), L.metal);
  a.Add("Guard", blade, {0.009f, c, 0}, guard);
  MeshData handle;
  Append(handle, knife::RoundBar(0.018f, 0.135f, c, 0.015f, 0.017f), glm::mat4(1), L.handle);
  Append(handle, knife::Bands(0.03f, 0.12f, c, 0.0175f, 5, 0.006f), glm::mat4(1), L.wrap);
  Append(handle, Sphere(0.021f, 12, 10), Translate({0.145f, c, 0}), L.metal);
  a.Add("Handle", blade, {0.018f, c, 0}, handle);
  return a.Finish();
}

Model Machete(const Look& L) {
  Assembler a;
  const float tip = 0.04f;
  BladeProfile p = SampleProfile(
      56, -0.56f, 0.0f,
      [&](float u) {
        const float body = 0.062f + 0.03f * dmath::pow(1.0f - u, 1.5f);
        // 0.91 is 1 - 0.09, so the rounded nose ends at the body's own height there, about 0.088,
        // and the spine has no step. Change the two numbers together.
        return u < 0.09f ? tip + (0.062f + 0.03f * dmath::pow(0.91f, 1.5f) - tip) * Ease(u / 0.09f) : body;
      },
      [&](float u) { return tip * dmath::pow(1.0f - Ramp(u, 0.32f), 2.0f); });
  p.thickness = 0.006f;
  p.bevel = 0.02f;
  // Only the blade takes the darkened copy; the fittings keep using L, and toys keep their bright
  // plastic blade.
  Look dark = L;
  if (!L.toy) {
    dark.steel = Rgb(0x4D5259);
    dark.spine = Rgb(0x3E4248);
  }
  p = knife::Dress(p, dark);
  const int blade = a.Add("Blade", -1, {}, BuildBlade(p));
  const float t = 0.5f * p.thickness;
  MeshData guard;
  Append(guard, RoundedBox({0.008f, 0.05f, t + 0.006f}, 0.005f, 2), Translate({0.006f, 0.05f, 0}), L.metal);
  a.Add("Guard", blade, {0.006f, 0.05f, 0}, guard);
  MeshData handle;
  Append(handle, RoundedBox({0.115f, 0.026f, t + 0.011f}, 0.014f, 3), Translate({0.128f, 0.05f, 0}), L.handle);
  // Finger grooves along the underside.
  for (int k = 0; k < 3; ++k)
    Append(handle, Sphere(0.012f, 10, 8),
           Translate({0.05f + 0.045f * k, 0.022f, 0}) * Scale({1, 0.6f, (t + 0.011f) / 0.012f}),
           Mix(L.handle, glm::vec4(0, 0, 0, 1), 0.25f));
  Append(handle, knife::Rivet(0.2f, 0.053f, t + 0.0115f, 0.006f), glm::mat4(1), L.metal);
  a.Add("Handle", blade, {0.013f, 0.05f, 0}, handle);
  return a.Finish();
}

Model Santoku(const Look& L) {
  Assembler a;
  const float tip = 0.006f;
  BladeProfile p = SampleProfile(
      48, -0.34f, 0.0f, [&](float u) { return tip + (0.092f - tip) * dmath::pow(Ease(Ramp(u, 0.42f)), 0.75f); },
      [&](float u) { return tip * (1.0f - Ramp(u, 0.2f)); });
  p.thickness = 0.006f;
  p.bevel = 0.022f;
  p = knife::Dress(p, L);
  const int blade = a.Add("Blade", -1, {}, BuildBlade(p));
  // The dimples are lighter, flattened spheres reaching 0.0003 beyond t, six of them from x =
  // -0.23 to -0.04.
  const float t = 0.5f * p.thickness;
  // Hollow-edge dimples along both faces.
  for (int k = 0; k < 6; ++k)
    Append(a.Mesh(blade), Sphere(0.008f, 10, 8),
           Translate({-0.23f + 0.038f * k, 0.03f, 0}) * Scale({0.7f, 1.2f, (t + 0.0003f) / 0.008f}),
           Mix(L.steel, glm::vec4(1.0f), 0.35f));
  MeshData guard;
  Append(guard, Cylinder({0.0f, 0.055f, 0}, {0.03f, 0.055f, 0}, 0.02f, 0.021f, 8), glm::mat4(1),
         L.toy ? L.wrap : Rgb(0x1E1A1A));
  a.Add("Guard", blade, {0.0f, 0.055f, 0}, guard);
  MeshData handle;
  // Octagonal, as Japanese handles are.
  Append(handle, Cylinder({0.03f, 0.055f, 0}, {0.22f, 0.055f, 0}, 0.021f, 0.023f, 8), glm::mat4(1), L.handle);
  a.Add("Handle", blade, {0.03f, 0.055f, 0}, handle);
  return a.Finish();
}

Model BreadKnife(const Look& L) {
  Assembler a;
  const float tipY = 0.026f;
  // The high sample count is for the teeth: 0.42 / 160 is about 0.0026, which gives each 0.016
  // tooth roughly six samples.
  BladeProfile p = SampleProfile(
      160, -0.42f, 0.0f, [&](float u) { return tipY + (0.056f - tipY) * std::sqrt(Ramp(u, 0.08f)); },
      [&](float u) {
        // |sin| repeats every pi, hence one tooth per 0.016 of length. The 0.42 repeats the
        // blade's length and must follow it if that changes.
        const float serration = 0.005f * (1.0f - std::abs(dmath::sin(u * 0.42f * kPi / 0.016f)));
        // The ramp fades the teeth out toward the point, so both outlines still meet at tipY when
        // u = 0.
        return tipY * (1.0f - std::sqrt(Ramp(u, 0.08f))) + serration * Ramp(u, 0.08f);
      });
  p.thickness = 0.005f;
  p.bevel = 0.014f;
  p = knife::Dress(p, L);
  const int blade = a.Add("Blade", -1, {}, BuildBlade(p));
  const float t = 0.5f * p.thickness;
  MeshData guard;
  Append(guard, RoundedBox({0.008f, 0.032f, t + 0.006f}, 0.005f, 2), Translate({0.006f, 0.036f, 0}), L.metal);
  a.Add("Guard", blade, {0.006f, 0.036f, 0}, guard);
  MeshData handle;
  Append(handle, RoundedBox({0.11f, 0.024f, t + 0.009f}, 0.013f, 3), Translate({0.124f, 0.036f, 0}), L.handle);
  for (float x : {0.07f, 0.17f}) Append(handle, knife::Rivet(x, 0.036f, t + 0.0095f, 0.005f), glm::mat4(1), L.metal);
  a.Add("Handle", blade, {0.014f, 0.036f, 0}, handle);
  return a.Finish();
}

// Row order matters: the index selects the knife, its name and its toy palette, and row 0 is the
// fallback for a bad index.
constexpr knife::Blueprint kKnifeRows[] = {
    {.name = "Kitchen knife", .build = KitchenKnife, .handle = 0x2B2320, .wrap = 0x2B2320, .metal = 0xC9CED4},
    {.name = "Cleaver", .build = Cleaver, .handle = 0x8A5A36, .wrap = 0x3A2A20, .metal = 0xB8BEC6},
    {.name = "Dagger", .build = Dagger, .handle = 0x5A3422, .wrap = 0x2A1A12, .metal = 0xD6A940},
    {.name = "Machete", .build = Machete, .handle = 0x3E5A2E, .wrap = 0x2C4020, .metal = 0x9AA0A8},
    {.name = "Santoku", .build = Santoku, .handle = 0xD9B98A, .wrap = 0x1E1A1A, .metal = 0xC9CED4},
    {.name = "Bread knife", .build = BreadKnife, .handle = 0x1F2228, .wrap = 0x1F2228, .metal = 0xC9CED4},
};
constexpr knife::Blueprints kKnives{.rows = kKnifeRows, .maker = "MakeKnife", .kind = "knife"};

}  // namespace

int KnifeCount() { return kKnives.Count(); }
// Unlike MakeKnife, an index out of range gives an empty name and no warning.
std::string_view KnifeName(int i) { return kKnives.Name(i); }
Model MakeKnife(int i, bool child) { return kKnives.Make(i, child); }

Image RenderKnifePreview(const Model& knife, int width, int height) {
  RenderView v;
  // Looks along -z and about 14 degrees downward, so the +z face fills the picture with a little
  // of the top showing.
  v.forward = glm::normalize(glm::vec3(0.0f, -0.25f, -1.0f));
  v.up = glm::vec3(0.0f, 1.0f, 0.0f);
  v.toLight = glm::vec3(-0.3f, 0.8f, 0.6f);
  v.margin = 0.05f;
  return RenderModel(knife, width, height, v);
}

}  // namespace qh::gen
