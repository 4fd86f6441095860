#pragma once
// The base of everything a scene can destroy, and the weak handle that game fields use
// to point at such things: a Ref reads as empty once its object has been destroyed.
#include <memory>
#include <stdexcept>
#include <string>

namespace qh {

// Thrown when game code reaches through an empty reference; the frame loop catches it
// around each hook, logs it, and ends only that hook.
class NullReference : public std::runtime_error {
 public:
  explicit NullReference(const std::string& what) : std::runtime_error(what) {}
};

class Object : public std::enable_shared_from_this<Object> {
 public:
  virtual ~Object() = default;
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // False from the moment the deferred destroy has taken effect.
  bool alive() const { return !dead_; }

 private:
  friend class World;
  bool dead_ = false;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) { reset(object); }
  template <class U>
  Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

  void reset(T* object = nullptr) {
    ptr_ = object;
    weak_ = object ? std::weak_ptr<const Object>(object->weak_from_this()) : std::weak_ptr<const Object>();
  }

  T* get() const {
    if (!ptr_) return nullptr;
    auto strong = weak_.lock();
    if (!strong || !strong->alive()) return nullptr;
    return ptr_;
  }
  explicit operator bool() const { return get() != nullptr; }
  T* operator->() const { return checked(); }
  T& operator*() const { return *checked(); }
  bool operator==(const Ref& other) const { return get() == other.get(); }
  bool operator==(const T* other) const { return get() == other; }

 private:
  T* checked() const {
    T* p = get();
    if (!p) throw NullReference("The object you are trying to access has been destroyed or was never set");
    return p;
  }
  T* ptr_ = nullptr;
  std::weak_ptr<const Object> weak_;
};

}  // namespace qh
