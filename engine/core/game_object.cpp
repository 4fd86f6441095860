/*
 * Maintains the object tree. A parent's children_ or a scene's roots_ owns each placed object,
 * while parent_ and scene_ are raw back pointers. Edits change the links first and then tell
 * World, so activation is worked out from the new place.
 */
#include "engine/core/game_object.h"

#include "engine/core/scene.h"
#include "engine/core/world.h"

namespace qh {

std::shared_ptr<GameObject> GameObject::Create(std::string name) { return std::make_shared<GameObject>(std::move(name)); }

void GameObject::SetActive(bool on) {
  if (activeSelf_ == on) return;
  activeSelf_ = on;
  World::Get().RefreshActivation(*this);
}

void GameObject::SetParent(GameObject* newParent) {
  // A detached object given a null parent passes this check, and so becomes a root below.
  if (newParent == parent_ && (newParent || scene_)) return;
  for (GameObject* p = newParent; p; p = p->parent_)
    if (p == this) return;  // no cycles
  // Keeps the object alive while its old owner's pointer is erased.
  auto self = std::static_pointer_cast<GameObject>(shared_from_this());
  // Read before unlinking, because scene() climbs through parent_.
  Scene* home = scene();
  if (parent_) {
    std::erase_if(parent_->children_, [&](auto& c) { return c.get() == this; });
  } else if (scene_) {
    std::erase_if(scene_->roots_, [&](auto& c) { return c.get() == this; });
  }
  parent_ = newParent;
  scene_ = nullptr;
  World::Get().StructureChanged();
  if (newParent) {
    newParent->children_.push_back(self);
  } else {
    Scene* target = home ? home : &World::Get().activeScene();
    target->roots_.push_back(self);
    scene_ = target;
  }
  World::Get().RefreshActivation(*this);
}

GameObject* GameObject::AddChild(std::string childName) {
  auto child = Create(std::move(childName));
  child->parent_ = this;
  children_.push_back(child);
  World::Get().StructureChanged();
  World::Get().RefreshActivation(*child);
  return child.get();
}

GameObject* GameObject::FindChild(std::string_view path) const {
  const size_t slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  for (auto& c : children_) {
    if (!c->alive() || c->name != head) continue;
    if (slash == std::string_view::npos) return c.get();
    // With "A/B", a first A that lacks B does not end the search; the next sibling named A is
    // tried.
    if (GameObject* deeper = c->FindChild(path.substr(slash + 1))) return deeper;
  }
  return nullptr;
}

GameObject* GameObject::root() {
  GameObject* r = this;
  while (r->parent_) r = r->parent_;
  return r;
}

Scene* GameObject::scene() const {
  const GameObject* r = this;
  while (r->parent_) r = r->parent_;
  return r->scene_;
}

std::string GameObject::path() const { return parent_ ? parent_->path() + "/" + name : name; }

void GameObject::Attach(std::shared_ptr<Component> c) {
  // Set before World is told, so gameObject() already works there.
  c->owner_ = this;
  components_.push_back(c);
  World::Get().OnComponentAdded(*this, *c);
}

}  // namespace qh
