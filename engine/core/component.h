#pragma once
// A component lives on one scene object. Plain components hold data (colliders, meshes,
// labels); behaviours (behaviour.h) add the hooks and routines.
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/object.h"

namespace qh {

class GameObject;
class Transform;

class Component : public Object {
 public:
  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;

  virtual std::string_view TypeName() const = 0;
  // What --dump shows of this component besides its "type".
  virtual void Dump(nlohmann::json& out) const;

 private:
  friend class GameObject;
  GameObject* owner_ = nullptr;
};

}  // namespace qh

// Names a component class for logs and dumps.
#define QH_TYPE(Class)                                          \
 public:                                                        \
  static constexpr std::string_view kTypeName = #Class;         \
  std::string_view TypeName() const override { return kTypeName; }
