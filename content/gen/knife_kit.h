#pragma once
// Shared pieces for the knife and boss builders: colour looks, the part assembler,
// handle and fitting shapes.
#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "content/gen/blade.h"
#include "content/gen/model.h"
#include "engine/core/det_math.h"

namespace qh::gen::knife {

constexpr float kPi = std::numbers::pi_v<float>;
// Profile curves: 0 to 1 over [0, end] of u, then 1; and a quarter-sine ease of t.
inline float Ramp(float u, float end) { return std::clamp(u / end, 0.0f, 1.0f); }
inline float Ease(float t) { return dmath::sin(0.5f * kPi * t); }

struct Look {
  bool toy = false;
  glm::vec4 steel, edge, spine;   // blade
  glm::vec4 handle, wrap, metal;  // handle body, bands and wraps, fittings and rivets
};

// Metal blade, handle colours given (0xRRGGBB). Dark blades for the meaner bosses.
Look AdultLook(unsigned handle, unsigned wrap, unsigned metal, bool darkBlade = false);
// Plastic toy colours, varied by index.
Look ToyLook(int variant);
// Applies the look's colours and, for toys, a thick blunt blade.
BladeProfile Dress(BladeProfile p, const Look& look);

// Parts are placed in absolute design coordinates; Finish moves the model origin to the
// middle of the blade's edge and makes pivots parent-relative.
class Assembler {
 public:
  int Add(std::string name, int parent, glm::vec3 pivot, MeshData mesh);
  MeshData& Mesh(int part) { return parts_[part].mesh; }
  Model Finish();

 private:
  struct Part {
    std::string name;
    int parent;
    glm::vec3 pivot;
    MeshData mesh;
  };
  std::vector<Part> parts_;
};

// Shapes along the x axis.
MeshData RoundBar(float x0, float x1, float y, float r0, float r1, int radial = 14);
MeshData Bands(float x0, float x1, float y, float r, int count, float width);
MeshData Rivet(float x, float y, float halfThickness, float r);
// Two googly eyes and a smile on the +z face around `at` (child bosses).
MeshData Face(glm::vec3 at, float size);

// One knife or boss: its name, its builder and its adult colours (0xRRGGBB).
struct Blueprint {
  std::string_view name;
  Model (*build)(const Look&);
  unsigned handle = 0, wrap = 0, metal = 0;
  bool darkBlade = false;
};

// A table of blueprints, as MakeKnife and MakeBoss read it. `maker` and `kind` name it in
// the warning for an index out of range, which gives the first row; child looks are
// ToyLook(i + toyOffset).
struct Blueprints {
  std::span<const Blueprint> rows;
  std::string_view maker, kind;
  int toyOffset = 0;

  int Count() const { return static_cast<int>(rows.size()); }
  std::string_view Name(int i) const { return i >= 0 && i < Count() ? rows[i].name : ""; }
  Model Make(int i, bool child) const;
};

}  // namespace qh::gen::knife
