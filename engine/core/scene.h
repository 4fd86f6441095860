#pragma once
// Scenes and the calls game code makes on the world: finding, creating, destroying.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"

namespace qh {

class Scene {
 public:
  explicit Scene(std::string name) : name(std::move(name)) {}
  std::string name;
  const std::vector<std::shared_ptr<GameObject>>& roots() const { return roots_; }
  // Adds a root (activated at once, or when the scene finishes loading).
  GameObject* AddRoot(std::shared_ptr<GameObject> root);
  GameObject* CreateRoot(std::string rootName) { return AddRoot(GameObject::Create(std::move(rootName))); }

 private:
  friend class World;
  friend class GameObject;
  std::vector<std::shared_ptr<GameObject>> roots_;
  bool loaded_ = false;
};

namespace SceneManager {
using Builder = std::function<void(Scene&)>;
void Register(std::string name, Builder build);
bool Exists(std::string_view name);
std::vector<std::string> Names();
// Loads at the end of the current frame; an unknown name is logged and ignored.
void LoadScene(std::string name);
// Loads now, outside the frame (the harness's first scene, tests).
bool LoadSceneNow(std::string_view name);
Scene* ActiveScene();
const std::string& ActiveSceneName();
// Frame loop: performs a requested load.
void ApplyPendingLoad();
}  // namespace SceneManager

// A new active object in the active scene (or under parent).
GameObject* CreateGameObject(std::string name, Transform* parent = nullptr);
// Takes effect at the end of the frame (or after delay game seconds).
void Destroy(GameObject* object, float delay = 0.0f);
void Destroy(Component* component);
// Active objects of every loaded scene only. A name with '/' is a path from a root.
GameObject* Find(std::string_view name);
GameObject* FindWithTag(std::string_view tag);
std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);
void DontDestroyOnLoad(GameObject* object);
// Every loaded scene, the kept-alive one last.
std::vector<Scene*> LoadedScenes();
// Changes whenever an object is added, changes parent, gains a component, or a component
// or object dies: while it stays the same, the objects and components found before are the
// same living ones, under the same parents (their active flags and tags may still change).
std::uint64_t StructureVersion();

}  // namespace qh
