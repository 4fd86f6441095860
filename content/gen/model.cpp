/*
 * Finds a rig's parts by name and turns parent-relative pivots into model-space positions, which
 * Flatten uses to place each mesh before merging.
 */
#include "content/gen/model.h"

#include "content/gen/shapes.h"

namespace qh::gen {

int FindPart(const Model& model, std::string_view name) {
  for (size_t i = 0; i < model.parts.size(); ++i) {
    if (model.parts[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

glm::vec3 RestPivot(const Model& model, int part) {
  glm::vec3 p(0.0f);
  // Bounded walk: a broken parent chain must not hang the caller.
  for (size_t guard = 0; part >= 0 && part < static_cast<int>(model.parts.size()) && guard <= model.parts.size();
       ++guard) {
    // Pivots add up from part to root; an index outside the list ends the walk, so part -1 gives
    // the origin.
    p += model.parts[part].pivot;
    part = model.parts[part].parent;
  }
  return p;
}

MeshData Flatten(const Model& model) {
  MeshData out;
  for (size_t i = 0; i < model.parts.size(); ++i) {
    const glm::vec3 at = RestPivot(model, static_cast<int>(i));
    Append(out, model.parts[i].mesh, Translate(at));
  }
  return out;
}

}  // namespace qh::gen
