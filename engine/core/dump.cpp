/*
 * Walks the loaded scenes depth first and flattens their live objects into one JSON array, each
 * parent before its children. Nesting survives only in each entry's path.
 */
#include "engine/core/dump.h"

#include "engine/core/pause.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"

namespace qh {
namespace {
void DumpObject(const GameObject& o, nlohmann::json& out) {
  nlohmann::json e;
  e["name"] = o.name;
  e["path"] = o.path();
  e["tag"] = o.tag;
  e["active"] = o.activeInHierarchy();
  const glm::vec3 p = o.transform.position();
  e["position"] = {p.x, p.y, p.z};
  nlohmann::json comps = nlohmann::json::array();
  for (auto& c : o.components()) {
    if (!c->alive()) continue;
    nlohmann::json cj;
    cj["type"] = std::string(c->TypeName());
    // Runs after "type" is set and writes into the same object, so a component should not reuse
    // that key.
    c->Dump(cj);
    comps.push_back(std::move(cj));
  }
  e["components"] = std::move(comps);
  out.push_back(std::move(e));
  // A destroyed child is skipped with its whole subtree, even if objects below it are still alive.
  for (auto& child : o.children())
    if (child->alive()) DumpObject(*child, out);
}
}  // namespace

nlohmann::json DumpWorld() {
  nlohmann::json objects = nlohmann::json::array();
  for (Scene* s : LoadedScenes())
    for (auto& r : s->roots())
      if (r->alive()) DumpObject(*r, objects);
  return {{"time", Time::timeAsDouble()},
          {"runTime", Time::unscaledTime()},
          {"paused", IsScenePaused()},
          {"frame", Time::frameCount()},
          {"objects", std::move(objects)}};
}

}  // namespace qh
