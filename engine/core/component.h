#pragma once
// A component lives on one scene object. Plain components hold data (colliders, meshes,
// labels); behaviours (behaviour.h) add the hooks and routines.
#include <array>
#include <string_view>
#include <type_traits>
#include <typeinfo>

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

// dynamic_cast<T*> of a component, remembered per dynamic type: the object model asks the
// same few questions every frame, and each dynamic_cast compares type names as strings.
template <class T>
T* ComponentCast(Component* c) {
  if constexpr (!std::is_base_of_v<Component, T>) {
    return dynamic_cast<T*>(c);  // a side interface: no static_cast to it
  } else {
    if (!c) return nullptr;
    struct Seen {
      const std::type_info* type;
      bool is;
    };
    static thread_local std::array<Seen, 16> seen{};
    static thread_local unsigned next = 0;
    const std::type_info* type = &typeid(*c);
    for (const Seen& s : seen) {
      if (s.type == type) return s.is ? static_cast<T*>(c) : nullptr;
      if (!s.type) break;
    }
    T* t = dynamic_cast<T*>(c);
    seen[next++ % seen.size()] = {type, t != nullptr};
    return t;
  }
}

}  // namespace qh

// Names a component class for logs and dumps.
#define QH_TYPE(Class)                                          \
 public:                                                        \
  static constexpr std::string_view kTypeName = #Class;         \
  std::string_view TypeName() const override { return kTypeName; }
