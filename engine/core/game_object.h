#pragma once
// Scene objects: a name, a tag, an active flag, a place in the hierarchy, a Transform
// and components. Objects are owned by their parent (or their scene, for roots); game
// code keeps Ref<> handles, which read as empty once the object is destroyed.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/transform.h"

namespace qh {

class Scene;

class GameObject final : public Object {
 public:
  // A new object outside any scene: inactive in the hierarchy until it is given a
  // parent in a scene or added to a scene as a root.
  static std::shared_ptr<GameObject> Create(std::string name);
  explicit GameObject(std::string name) : name(std::move(name)) {}

  std::string name;
  std::string tag = "Untagged";
  Transform transform{*this};

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool on);
  bool CompareTag(std::string_view t) const { return tag == t; }

  GameObject* parent() const { return parent_; }
  const std::vector<std::shared_ptr<GameObject>>& children() const { return children_; }
  // Keeps the local placement (Transform::SetParent can keep the world one instead).
  void SetParent(GameObject* newParent);
  GameObject* AddChild(std::string childName);
  // A descendant by name (depth first) or by a path of child names joined with '/'.
  GameObject* FindChild(std::string_view path) const;
  GameObject* root();
  Scene* scene() const;
  std::string path() const;

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_shared<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = ComponentCast<T>(c.get()); t && c->alive()) return t;
    return nullptr;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (auto& child : children_)
      if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto& c : components_)
      if (auto* t = ComponentCast<T>(c.get()); t && c->alive()) out.push_back(t);
    for (auto& child : children_) child->GetComponentsInChildren(out, includeInactive);
  }
  const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

 private:
  friend class World;
  friend class Scene;
  void Attach(std::shared_ptr<Component> c);

  GameObject* parent_ = nullptr;
  Scene* scene_ = nullptr;  // set on roots only
  std::vector<std::shared_ptr<GameObject>> children_;
  std::vector<std::shared_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool destroyPending_ = false;
};

}  // namespace qh
