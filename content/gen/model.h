#pragma once
// A model is a small rig: parts in a tree, each a mesh around its own pivot, so an
// animator can key a rotation per part (a finger joint, a blade) by name.
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/mesh_data.h"

namespace qh::gen {

struct ModelPart {
  std::string name;
  int parent = -1;        // index of an earlier part, -1 for a root
  glm::vec3 pivot{0.0f};  // local to the parent's pivot
  MeshData mesh;          // relative to this part's pivot
};

struct Model {
  std::vector<ModelPart> parts;
};

// Index of the part with this name, -1 when there is none.
int FindPart(const Model& model, std::string_view name);
// Where a part's pivot sits in model space in the rest pose (parts carry no rotation).
glm::vec3 RestPivot(const Model& model, int part);
// All parts merged into one mesh in the rest pose: previews and bounds.
MeshData Flatten(const Model& model);

}  // namespace qh::gen
