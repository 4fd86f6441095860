/*
 * Turns a template into a live object tree. BuildDetached runs the builder on a fresh root outside
 * any scene, and both Instantiate overloads then attach the finished tree to a parent or to the
 * active scene. An empty template or a builder that throws a standard exception is logged and
 * gives null, so callers must check the result.
 */
#include "engine/core/prefab.h"

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"

namespace qh {

Prefab::Prefab(std::string name, Builder build)
    : def_(std::make_shared<const Def>(Def{std::move(name), std::move(build)})) {}

// An empty template has no Def to refer into, so the static string gives the returned reference
// something that outlives the call.
const std::string& Prefab::name() const {
  static const std::string none;
  return def_ ? def_->name : none;
}

void Prefab::Build(GameObject& root) const {
  if (def_ && def_->build) def_->build(root);
}

namespace {
// Builds the tree outside the scene, so that Awake and OnEnable run once it is complete.
std::shared_ptr<GameObject> BuildDetached(const Prefab& prefab) {
  if (!prefab) {
    Debug::LogError("Instantiate: the template is empty");
    return nullptr;
  }
  auto root = GameObject::Create(prefab.name());
  try {
    prefab.Build(*root);
  } catch (const std::exception& e) {
    Debug::LogError("Instantiate " + prefab.name() + ": " + e.what());
    return nullptr;
  }
  return root;
}
}  // namespace

GameObject* Instantiate(const Prefab& prefab, Transform* parent) {
  auto root = BuildDetached(prefab);
  if (!root) return nullptr;
  GameObject* raw = root.get();
  if (parent) {
    raw->SetParent(&parent->gameObject());
  } else {
    World::Get().activeScene().AddRoot(std::move(root));
  }
  return raw;
}

GameObject* Instantiate(const Prefab& prefab, const glm::vec3& position, const glm::quat& rotation,
                        Transform* parent) {
  auto root = BuildDetached(prefab);
  if (!root) return nullptr;
  GameObject* raw = root.get();
  // Place it before it joins the scene, so its Awake already sees where it stands.
  if (parent) {
    // Turns the world position into the parent's space: under an unrotated parent at x = 10 with
    // scale 2, world x = 14 becomes local x = 2. Only position and rotation are replaced; the root
    // keeps the scale its builder gave it.
    const glm::mat4 inv = glm::inverse(parent->localToWorldMatrix());
    raw->transform.localPosition = glm::vec3(inv * glm::vec4(position, 1.0f));
    raw->transform.localRotation = glm::inverse(parent->rotation()) * rotation;
    raw->SetParent(&parent->gameObject());
  } else {
    raw->transform.localPosition = position;
    raw->transform.localRotation = rotation;
    World::Get().activeScene().AddRoot(std::move(root));
  }
  return raw;
}

}  // namespace qh
