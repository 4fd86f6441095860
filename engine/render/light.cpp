/*
 * Finds the key light by a depth-first walk through the roots of the loaded scenes and derives its
 * direction from its object's rotation.
 */
#include "engine/render/light.h"

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"

namespace qh {
namespace {

// An inactive object hides its whole subtree, and an object's own light is found before those of
// its children.
Light* FirstLight(const GameObject& o) {
  if (!o.alive() || !o.activeInHierarchy()) return nullptr;
  for (auto& c : o.components())
    if (auto* l = dynamic_cast<Light*>(c.get()); l && l->alive() && l->enabled) return l;
  for (auto& child : o.children())
    if (Light* l = FirstLight(*child)) return l;
  return nullptr;
}

}  // namespace

glm::vec3 Light::direction() const { return glm::normalize(transform().rotation() * glm::vec3(0.0f, 0.0f, 1.0f)); }

Light* Light::main() {
  for (Scene* s : LoadedScenes())
    for (auto& root : s->roots())
      if (Light* l = FirstLight(*root)) return l;
  return nullptr;
}

void Light::Dump(nlohmann::json& out) const {
  out["enabled"] = enabled;
  out["intensity"] = intensity;
}

}  // namespace qh
