/*
 * Registers scene builders by name, loads scenes, and creates, finds and destroys objects through
 * World. LoadScene only records a request that ApplyPendingLoad carries out later, while
 * LoadSceneNow swaps the scene and builds it on the spot. The finders share one depth-first walk
 * over the active scene and then the kept one, which skips an inactive or dead object with
 * everything below it. Destruction is only queued here.
 */
#include "engine/core/scene.h"

#include <map>

#include "engine/core/log.h"
#include "engine/core/pause.h"
#include "engine/core/time.h"
#include "engine/core/world.h"

namespace qh {

GameObject* Scene::AddRoot(std::shared_ptr<GameObject> root) {
  GameObject* raw = root.get();
  // Leaves the old parent or root list first, so the object is not listed in two places. The root
  // argument shares ownership, which keeps the object alive between the erase and the push.
  if (raw->parent_) {
    std::erase_if(raw->parent_->children_, [&](auto& c) { return c.get() == raw; });
    raw->parent_ = nullptr;
  } else if (raw->scene_) {
    std::erase_if(raw->scene_->roots_, [&](auto& c) { return c.get() == raw; });
  }
  raw->scene_ = this;
  roots_.push_back(std::move(root));
  World::Get().StructureChanged();
  World::Get().RefreshActivation(*raw);
  return raw;
}

namespace SceneManager {
namespace {
struct Registry {
  std::map<std::string, Builder, std::less<>> builders;
  std::string pending;
  bool hasPending = false;
};
Registry& R() {
  static Registry r;
  return r;
}
}  // namespace

void Register(std::string name, Builder build) { R().builders[std::move(name)] = std::move(build); }

bool Exists(std::string_view name) { return R().builders.find(name) != R().builders.end(); }

std::vector<std::string> Names() {
  std::vector<std::string> out;
  for (auto& [name, b] : R().builders) out.push_back(name);
  return out;
}

void LoadScene(std::string name) {
  if (!Exists(name)) {
    Debug::LogError("Scene '" + name + "' couldn't be loaded because it has not been added to the build settings");
    return;
  }
  // There is one slot: if two loads are requested before ApplyPendingLoad runs, the last name
  // wins.
  R().pending = std::move(name);
  R().hasPending = true;
}

bool LoadSceneNow(std::string_view name) {
  auto it = R().builders.find(name);
  if (it == R().builders.end()) {
    Debug::LogError("Scene '" + std::string(name) + "' couldn't be loaded because it has not been added to the build settings");
    return false;
  }
  World& w = World::Get();
  ScenePause::Clear();  // a new scene starts running, whoever paused the old one
  auto scene = std::make_unique<Scene>(std::string(name));
  Scene* raw = scene.get();
  // Replaced before the build, so a builder that calls CreateGameObject without a parent adds to
  // the new scene.
  w.ReplaceActiveScene(std::move(scene));
  // Build everything first; then wake it, root by root, in the order it was built.
  const Builder build = it->second;
  // A failed build is only logged: what was built so far still goes through FinishLoading, and the
  // load returns true.
  try {
    build(*raw);
  } catch (const std::exception& e) {
    Debug::LogError("Scene '" + std::string(name) + "' failed to build: " + e.what());
  }
  w.FinishLoading(*raw);
  return true;
}

Scene* ActiveScene() { return &World::Get().activeScene(); }

const std::string& ActiveSceneName() { return World::Get().activeScene().name; }

void ApplyPendingLoad() {
  if (!R().hasPending) return;
  // Cleared before the load, so a LoadScene made while the new scene builds or wakes stays pending
  // for the next call.
  R().hasPending = false;
  LoadSceneNow(R().pending);
}
}  // namespace SceneManager

GameObject* CreateGameObject(std::string name, Transform* parent) {
  if (parent) return parent->gameObject().AddChild(std::move(name));
  return World::Get().activeScene().CreateRoot(std::move(name));
}

void Destroy(GameObject* object, float delay) {
  if (!object || !object->alive()) return;
  // A zero or negative delay is due at once. The due time is on the game clock, so it comes no
  // nearer while the scene is paused.
  World::Get().QueueDestroy(*object, Time::timeAsDouble() + (delay > 0.0f ? delay : 0.0));
}

void Destroy(Component* component) {
  if (!component || !component->alive()) return;
  World::Get().QueueDestroy(*component);
}

std::vector<Scene*> LoadedScenes() { return {&World::Get().activeScene(), &World::Get().keptScene()}; }

std::uint64_t StructureVersion() { return World::Get().structureVersion(); }

namespace {
template <class Visit>
bool Walk(GameObject& o, Visit& visit) {
  if (!o.activeInHierarchy() || !o.alive()) return false;
  if (visit(o)) return true;
  for (auto& c : o.children())
    if (Walk(*c, visit)) return true;
  return false;
}
template <class Visit>
void WalkAll(Visit visit) {
  for (Scene* s : LoadedScenes()) {
    // Copied, so the roots stay held and in a fixed order even if visit changes the scene's list.
    const auto roots = s->roots();
    for (auto& r : roots)
      if (Walk(*r, visit)) return;
  }
}
}  // namespace

GameObject* Find(std::string_view name) {
  GameObject* found = nullptr;
  if (name.find('/') != std::string_view::npos) {
    // For "Hud/Panel/Title" the slash is at 3, and a root named Hud is asked for "Panel/Title". If
    // that child is missing or inactive, the walk goes on to other roots of the same name.
    const size_t slash = name.find('/');
    WalkAll([&](GameObject& o) {
      if (o.parent() || o.name != name.substr(0, slash)) return false;
      GameObject* c = o.FindChild(name.substr(slash + 1));
      if (c && c->activeInHierarchy()) found = c;
      return found != nullptr;
    });
    return found;
  }
  WalkAll([&](GameObject& o) {
    if (o.name == name) found = &o;
    return found != nullptr;
  });
  return found;
}

GameObject* FindWithTag(std::string_view tag) {
  GameObject* found = nullptr;
  WalkAll([&](GameObject& o) {
    if (o.tag == tag) found = &o;
    return found != nullptr;
  });
  return found;
}

std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) {
  std::vector<GameObject*> out;
  WalkAll([&](GameObject& o) {
    if (o.tag == tag) out.push_back(&o);
    return false;
  });
  return out;
}

void DontDestroyOnLoad(GameObject* object) {
  if (!object || !object->alive()) return;
  // A scene lists only roots, so the whole tree moves: keeping a child also keeps its root and
  // siblings.
  GameObject* r = object->root();
  World::Get().keptScene().AddRoot(std::static_pointer_cast<GameObject>(r->shared_from_this()));
}

}  // namespace qh
