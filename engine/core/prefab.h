#pragma once
// Templates: a name and a function that builds the object tree. Every copy is built
// fresh by the same function, so a copy is exactly what the template describes and
// keeps the template's exact name.
#include <functional>
#include <memory>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace qh {

class GameObject;
class Transform;

class Prefab {
 public:
  using Builder = std::function<void(GameObject& root)>;
  Prefab() = default;
  Prefab(std::string name, Builder build);

  const std::string& name() const;
  explicit operator bool() const { return static_cast<bool>(def_); }
  void Build(GameObject& root) const;

 private:
  struct Def {
    std::string name;
    Builder build;
  };
  std::shared_ptr<const Def> def_;
};

// A copy placed as the template stores it, under parent (or as a root of the active scene).
GameObject* Instantiate(const Prefab& prefab, Transform* parent = nullptr);
// A copy at a world position and rotation.
GameObject* Instantiate(const Prefab& prefab, const glm::vec3& position, const glm::quat& rotation,
                        Transform* parent = nullptr);

}  // namespace qh
