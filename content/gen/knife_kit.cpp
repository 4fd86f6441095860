/*
 * Turns table rows of colours and builder functions into finished models. Blueprints::Make picks a
 * row and a Look, the row's builder shapes the parts, and an Assembler holds them in shared design
 * coordinates until Finish re-centres them. The blade must be added first and have vertices,
 * because Finish takes the model's origin from the bounds of part 0.
 */
#include "content/gen/knife_kit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "content/gen/colour.h"
#include "content/gen/shapes.h"
#include "engine/core/det_math.h"
#include "engine/core/log.h"

namespace qh::gen::knife {

Look AdultLook(unsigned handle, unsigned wrap, unsigned metal, bool darkBlade) {
  Look l;
  l.steel = darkBlade ? Rgb(0x555B64) : Rgb(0x959BA4);
  l.edge = Rgb(0xF1F5FA);
  l.spine = darkBlade ? Rgb(0x444950) : Rgb(0x7A8089);
  l.handle = Rgb(handle);
  l.wrap = Rgb(wrap);
  l.metal = Rgb(metal);
  return l;
}

Look ToyLook(int variant) {
  struct Toy {
    unsigned blade, handle, wrap;
  };
  static constexpr Toy kToys[] = {
      {0x8FD8FF, 0xFF5A5F, 0xFFD23F}, {0xB9F27C, 0x7A5CFF, 0xFF8FC8}, {0xFFD76E, 0x2FA8FF, 0x5BD16B},
      {0xFFA3D1, 0x23C4A8, 0xFFE066}, {0xC7B5FF, 0xFF8A3D, 0x3DA5FF}, {0x9CF0E0, 0xFF4F8B, 0xFFD23F},
  };
  // The cast turns a negative variant into a large unsigned number, so the index stays inside the
  // table; variant 7 wraps to row 1.
  const Toy& t = kToys[static_cast<unsigned>(variant) % std::size(kToys)];
  Look l;
  l.toy = true;
  l.steel = Rgb(t.blade);
  l.edge = Mix(Rgb(t.blade), glm::vec4(1.0f), 0.6f);
  l.spine = Mix(Rgb(t.blade), glm::vec4(0, 0, 0, 1), 0.12f);
  l.handle = Rgb(t.handle);
  l.wrap = Rgb(t.wrap);
  l.metal = Rgb(t.wrap);
  return l;
}

BladeProfile Dress(BladeProfile p, const Look& look) {
  p.flat = look.steel;
  p.edge = look.edge;
  p.spine = look.spine;
  if (look.toy) {
    // The floor keeps thin blades chunky: 0.006 * 2.6 is 0.0156 and becomes 0.016, while 0.009
    // gives 0.0234.
    p.thickness = std::max(p.thickness * 2.6f, 0.016f);
    p.bluntness = std::max(p.bluntness, 0.55f);
    p.bevel *= 0.6f;
  }
  return p;
}

int Assembler::Add(std::string name, int parent, glm::vec3 pivot, MeshData mesh) {
  parts_.push_back({std::move(name), parent, pivot, std::move(mesh)});
  return static_cast<int>(parts_.size() - 1);
}

Model Assembler::Finish() {
  Model model;
  if (parts_.empty()) return model;
  // The root is the blade: its edge's lowest point and its middle along x become the origin.
  glm::vec3 lo(1e9f), hi(-1e9f);
  for (const auto& p : parts_[0].mesh.positions) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  const glm::vec3 origin(0.5f * (lo.x + hi.x), lo.y, 0.0f);
  // Replaces the pivot the root was added with, and must precede the loop because the blade's
  // children subtract it. A blade spanning x = -0.40 to 0 puts the origin at x = -0.20, so a guard
  // pivot at x = 0 becomes +0.20.
  parts_[0].pivot = origin;
  for (size_t i = 0; i < parts_.size(); ++i) {
    Part& p = parts_[i];
    for (auto& v : p.mesh.positions) v -= p.pivot;
    const glm::vec3 parentPivot = p.parent >= 0 ? parts_[p.parent].pivot : origin;
    model.parts.push_back({p.name, p.parent, i == 0 ? glm::vec3(0.0f) : p.pivot - parentPivot, std::move(p.mesh)});
  }
  parts_.clear();
  return model;
}

MeshData RoundBar(float x0, float x1, float y, float r0, float r1, int radial) {
  return Capsule(glm::vec3(x0 + r0, y, 0), glm::vec3(x1 - r1, y, 0), r0, r1, radial, 4);
}

MeshData Bands(float x0, float x1, float y, float r, int count, float width) {
  MeshData m;
  for (int k = 0; k < count; ++k) {
    // The end bands are centred on x0 and x1; a single band goes midway, which also avoids
    // dividing by zero.
    const float x = count > 1 ? x0 + (x1 - x0) * k / (count - 1) : 0.5f * (x0 + x1);
    Append(m, Cylinder(glm::vec3(x - 0.5f * width, y, 0), glm::vec3(x + 0.5f * width, y, 0), r, r, 14, true));
  }
  return m;
}

MeshData Rivet(float x, float y, float halfThickness, float r) {
  return Cylinder(glm::vec3(x, y, -halfThickness), glm::vec3(x, y, halfThickness), r, r, 10, true);
}

MeshData Face(glm::vec3 at, float size) {
  MeshData m;
  const glm::vec4 white(1.0f), black = Rgb(0x1E1E24), mouth = Rgb(0x3A1F2A);
  for (float side : {-1.0f, 1.0f}) {
    const glm::vec3 eye = at + glm::vec3(side * 0.55f * size, 0.25f * size, 0.0f);
    Append(m, Sphere(0.38f * size, 14, 10), Translate(eye) * Scale({1, 1, 0.35f}), white);
    Append(m, Sphere(0.17f * size, 10, 8),
           Translate(eye + glm::vec3(0.06f * size, -0.08f * size, 0.12f * size)) * Scale({1, 1, 0.4f}), black);
  }
  // A smile: short capsules along an arc.
  const float pi = std::numbers::pi_v<float>;
  glm::vec3 prev;
  for (int k = 0; k <= 6; ++k) {
    const float a = pi * (1.15f + 0.7f * k / 6.0f);
    const glm::vec3 p = at + glm::vec3(0.55f * size * dmath::cos(a), -0.05f * size + 0.45f * size * dmath::sin(a), 0.0f);
    // The first point only seeds prev. Each capsule is built around zero and moved to `at` last,
    // so flattening it in z leaves the face's own depth alone.
    if (k > 0)
      Append(m, Capsule(prev - at, p - at, 0.07f * size, 0.07f * size, 8, 2), Translate(at) * Scale({1, 1, 0.5f}),
             mouth);
    prev = p;
  }
  return m;
}

Model Blueprints::Make(int i, bool child) const {
  if (i < 0 || i >= Count()) {
    Debug::LogWarning(std::string(maker) + ": no " + std::string(kind) + " " + std::to_string(i) + " (there are " +
                      std::to_string(Count()) + "), using the first");
    // Reset before the look is chosen, so a bad index gets the first row's colours as well as its
    // shape.
    i = 0;
  }
  const Blueprint& b = rows[i];
  return b.build(child ? ToyLook(i + toyOffset) : AdultLook(b.handle, b.wrap, b.metal, b.darkBlade));
}

}  // namespace qh::gen::knife
