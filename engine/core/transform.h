#pragma once
// Placement of a scene object relative to its parent. The hierarchy itself lives in
// GameObject; Transform only does the spatial part and forwards the parent calls.
#include <string_view>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace qh {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}

  glm::vec3 localPosition{0.0f};
  glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale{1.0f};

  GameObject& gameObject() const { return owner_; }

  glm::mat4 localMatrix() const;
  glm::mat4 localToWorldMatrix() const;
  glm::vec3 position() const;
  void SetPosition(const glm::vec3& world);
  glm::quat rotation() const;
  void SetRotation(const glm::quat& world);
  // Degrees, as scene builders write them.
  void SetLocalEulerAngles(const glm::vec3& degrees);
  glm::vec3 localEulerAngles() const;
  glm::vec3 lossyScale() const;

  Transform* parent() const;
  // keepWorld: the object stays where it is in the world; otherwise it keeps its local
  // placement and moves with the new parent.
  void SetParent(Transform* parent, bool keepWorld = true);
  int childCount() const;
  Transform* GetChild(int index) const;
  // A descendant by name or by a path of names joined with '/'.
  Transform* Find(std::string_view path) const;

 private:
  GameObject& owner_;
};

}  // namespace qh
