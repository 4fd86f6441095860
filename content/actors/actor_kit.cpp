/*
 * Turns generated models into object trees that share meshes. CachedModel builds a model once per
 * key, and AddModel hangs its parts under a parent. PartPath and PartBounds read the same model by
 * part index, so their answers fit the objects AddModel returns.
 */
#include "content/actors/actor_kit.h"

#include <map>

#include "engine/render/mesh_renderer.h"

namespace qh::content::actors {

// The key alone decides: on a hit make is not called. The reference stays good as the cache grows,
// since map entries do not move.
const SharedModel& CachedModel(const std::string& key, const std::function<gen::Model()>& make) {
  static std::map<std::string, SharedModel> cache;
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  SharedModel shared;
  shared.model = make();
  for (auto& part : shared.model.parts) {
    // The mesh takes the geometry; the model keeps what bounds and colliders read.
    MeshData full = std::move(part.mesh);
    part.mesh = MeshData{};
    part.mesh.positions = full.positions;
    part.mesh.indices = full.indices;
    shared.meshes.push_back(std::make_shared<Mesh>(key + "/" + part.name, std::move(full)));
  }
  return cache.emplace(key, std::move(shared)).first->second;
}

std::vector<GameObject*> AddModel(GameObject& parent, const SharedModel& shared, const std::shared_ptr<Material>& material,
                                  bool castShadows) {
  std::vector<GameObject*> objects;
  const auto& parts = shared.model.parts;
  for (size_t i = 0; i < parts.size(); ++i) {
    // A parent must come before its children in parts, as objects holds only the parts already
    // built; a negative parent means the root.
    GameObject* owner = parts[i].parent >= 0 ? objects[static_cast<size_t>(parts[i].parent)] : &parent;
    GameObject* obj = owner->AddChild(parts[i].name);
    obj->transform.localPosition = parts[i].pivot;
    if (!parts[i].mesh.empty()) {
      auto* r = obj->AddComponent<MeshRenderer>(shared.meshes[i], material);
      r->castShadows = castShadows;
    }
    // Parts without a mesh are added too, keeping objects in step with part indices.
    objects.push_back(obj);
  }
  return objects;
}

std::string PartPath(const gen::Model& model, int part) {
  std::string path;
  // Climbs from the part to its root, putting each name in front: "Index1", "Palm/Index1",
  // "Forearm/Palm/Index1".
  for (int p = part; p >= 0; p = model.parts[static_cast<size_t>(p)].parent)
    path = model.parts[static_cast<size_t>(p)].name + (path.empty() ? "" : "/" + path);
  return path;
}

std::pair<glm::vec3, glm::vec3> PartBounds(const gen::Model& model, int part) {
  const auto& positions = model.parts[static_cast<size_t>(part)].mesh.positions;
  // A part without geometry gets a zero-sized box at its origin.
  if (positions.empty()) return {glm::vec3(0.0f), glm::vec3(0.0f)};
  glm::vec3 lo = positions.front(), hi = positions.front();
  for (const auto& p : positions) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return {lo, hi};
}

void Keys(AnimationClip& clip, std::string_view path, AnimChannel channel,
          std::initializer_list<std::pair<float, float>> keys) {
  for (const auto& [t, v] : keys) clip.Key(path, channel, t, v);
}

}  // namespace qh::content::actors
