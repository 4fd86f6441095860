#pragma once
// Blades from a side profile: a spine curve over an edge curve along x, extruded to a
// thickness, with bevelled faces down to the edge. The flat faces look toward +z and -z.
#include <functional>
#include <glm/glm.hpp>
#include <vector>

#include "engine/render/mesh_data.h"

namespace qh::gen {

struct BladeProfile {
  std::vector<float> x;       // increasing
  std::vector<float> top;     // spine height at each x
  std::vector<float> bottom;  // edge height at each x (<= top)
  float thickness = 0.006f;   // at the spine
  float bevel = 0.02f;        // height of the bevel that runs down to the edge
  bool doubleEdged = false;   // bevel the top as well
  float bluntness = 0.0f;     // 0: a sharp edge; toys keep this share of the thickness
  glm::vec4 flat{0.66f, 0.68f, 0.71f, 1.0f};
  glm::vec4 edge{0.93f, 0.95f, 0.97f, 1.0f};
  glm::vec4 spine{0.55f, 0.57f, 0.60f, 1.0f};
  // A ground look for big single-edged blades, so a broad face does not read as one flat
  // slab: with honed > 0 the edge colour is only a bright honed strip this high along the
  // edge, the bevel above it shades from `ground` up toward the flat, and the flat darkens
  // toward the spine by `flatShade` (a share of the way to the spine colour).
  float honed = 0.0f;
  glm::vec4 ground{0.80f, 0.82f, 0.85f, 1.0f};
  float flatShade = 0.0f;
};

// Samples top(u) and bottom(u) at n+1 points, u in [0, 1] from x0 to x1.
BladeProfile SampleProfile(int n, float x0, float x1, const std::function<float(float)>& top,
                           const std::function<float(float)>& bottom);

MeshData BuildBlade(const BladeProfile& profile);

}  // namespace qh::gen
