/*
 * Drives behaviours through their life: Awake and OnEnable on activation, Start in a later frame
 * than creation, then updates, and OnDisable and OnDestroy at the end. The flags for Awake,
 * OnEnable and Start are set before the hook is called, so a hook that re-enters this code does
 * not fire it twice. Hooks may change the hierarchy, so the activation and update loops walk
 * copies and check state again as they go. Destroys are queued for FlushDestroys, except when a
 * scene is unloaded.
 */
#include "engine/core/world.h"

#include <algorithm>

#include "engine/core/invoke.h"
#include "engine/core/log.h"
#include "engine/core/pause.h"
#include "engine/core/time.h"
#include "engine/routine/routine.h"

namespace qh {

World& World::Get() {
  static World w;
  return w;
}

World::World() : active_(std::make_unique<Scene>("Untitled")) {
  active_->loaded_ = true;
  kept_.loaded_ = true;
  Routines::SetErrorSink(&Debug::LogError);
}

// Recomputes the cached active flag from the parent's and passes a change down the tree. An
// unchanged flag ends the walk, since children depend on this object only through it.
void World::RefreshActivation(GameObject& o) {
  if (!o.alive()) return;
  // A root counts as active only in a loaded scene, which keeps objects asleep while their scene
  // is still being built.
  const bool parentActive = o.parent_ ? o.parent_->activeInHierarchy_ : (o.scene_ && o.scene_->loaded_);
  const bool now = o.activeSelf_ && parentActive && !o.destroyPending_;
  if (now == o.activeInHierarchy_) return;
  o.activeInHierarchy_ = now;
  // A hook may drop the last other reference to the object.
  auto keep = o.shared_from_this();
  const auto components = o.components_;  // hooks may add or remove components
  for (auto& c : components) {
    auto* b = ComponentCast<Behaviour>(c.get());
    if (!b || !b->alive()) continue;
    // A hook may have switched the object the other way meanwhile.
    if (o.activeInHierarchy_ != now) break;
    if (now) {
      // Awake runs once, even on a disabled behaviour; OnEnable waits until it is enabled.
      if (!b->awoken_) {
        b->awoken_ = true;
        Guard(*b, "Awake", [b] { b->Awake(); });
      }
      // Tested after Awake, which may have disabled the behaviour or switched off the object.
      if (b->enabled_ && !b->live_ && o.activeInHierarchy_) {
        b->live_ = true;
        Guard(*b, "OnEnable", [b] { b->OnEnable(); });
      }
    } else {
      if (b->live_) {
        b->live_ = false;
        Guard(*b, "OnDisable", [b] { b->OnDisable(); });
      }
      // Outside the live_ test, so routines of a disabled behaviour end too.
      Routines::StopAllOf(b);
    }
  }
  // Copied, and each child's parent checked again, because a hook may move or destroy children
  // during the walk.
  const auto children = o.children_;
  for (auto& child : children)
    if (child->parent_ == &o) RefreshActivation(*child);
}

void World::OnComponentAdded(GameObject& o, Component& c) {
  StructureChanged();
  auto* b = ComponentCast<Behaviour>(&c);
  if (!b) return;
  b->createdFrame_ = Time::frameCount();
  auto strong = std::static_pointer_cast<Behaviour>(b->shared_from_this());
  // Listed even when the object is inactive: RunStarts passes over it each frame until it becomes
  // active.
  behaviours_.push_back({strong, b});
  unstarted_.push_back({strong, b});
  snapshot_.reset();
  if (!o.activeInHierarchy_) return;
  b->awoken_ = true;
  Guard(*b, "Awake", [b] { b->Awake(); });
  if (b->enabled_ && !b->live_ && o.activeInHierarchy_ && b->alive()) {
    b->live_ = true;
    Guard(*b, "OnEnable", [b] { b->OnEnable(); });
  }
}

void World::SetBehaviourEnabled(Behaviour& b, bool on) {
  if (b.enabled_ == on) return;
  b.enabled_ = on;
  if (!b.gameObject().activeInHierarchy() || !b.alive()) return;
  if (on && !b.live_) {
    // Can happen when another behaviour's Awake enables this one before RefreshActivation has
    // reached it; that walk then finds both flags set and skips it.
    if (!b.awoken_) {
      b.awoken_ = true;
      Guard(b, "Awake", [&b] { b.Awake(); });
    }
    b.live_ = true;
    Guard(b, "OnEnable", [&b] { b.OnEnable(); });
  } else if (!on && b.live_) {
    b.live_ = false;
    Guard(b, "OnDisable", [&b] { b.OnDisable(); });
  }
}

// Resetting snapshot_ only drops this reference. A loop already walking the old list keeps it, and
// so must test alive() itself.
std::shared_ptr<const World::BehaviourList> World::SnapshotBehaviours() {
  if (snapshot_) return snapshot_;
  auto out = std::make_shared<BehaviourList>();
  out->reserve(behaviours_.size());
  for (auto& k : behaviours_)
    if (!k.gone()) out->push_back(k.weak.lock());
  snapshot_ = out;
  return snapshot_;
}

// Walks only the behaviours not started yet; a Start may add more (they start next frame).
void World::RunStarts() {
  const int frame = Time::frameCount();
  bool startedSome = false;
  // By index, since a Start that adds behaviours can reallocate the vector.
  for (std::size_t i = 0; i < unstarted_.size(); ++i) {
    if (unstarted_[i].gone()) continue;
    Behaviour* b = unstarted_[i].raw;
    // One created in frame 10 is passed over in frame 10 and starts in frame 11 at the earliest.
    if (b->started_ || !b->isActiveAndEnabled() || b->createdFrame_ >= frame) continue;
    auto keep = unstarted_[i].weak.lock();
    b->started_ = true;
    startedSome = true;
    Guard(*b, "Start", [b] { b->Start(); });
  }
  if (startedSome || someDied_) std::erase_if(unstarted_, [](const Known& k) { return k.gone() || k.raw->started_; });
}

void World::RunUpdates() {
  const auto list = SnapshotBehaviours();
  for (auto& b : *list) {
    if (!b->started_ || !b->alive() || !b->isActiveAndEnabled()) continue;
    Guard(*b, "Update", [&b] { b->Update(); });
  }
}

void World::RunOnGUI() {
  const auto list = SnapshotBehaviours();
  for (auto& b : *list) {
    if (!b->started_ || !b->alive() || !b->isActiveAndEnabled()) continue;
    Guard(*b, "OnGUI", [&b] { b->OnGUI(); });
  }
}

void World::SendCollision(GameObject& root, const Collision& collision) {
  if (!root.alive()) return;
  auto keep = root.shared_from_this();
  const auto components = root.components_;
  for (auto& c : components) {
    auto* b = ComponentCast<Behaviour>(c.get());
    if (!b || !b->alive() || !b->isActiveAndEnabled()) continue;
    Guard(*b, "OnCollisionEnter", [b, &collision] { b->OnCollisionEnter(collision); });
  }
}

// Held weakly, so waiting for a delayed destroy does not keep the object in memory.
void World::QueueDestroy(GameObject& o, double atTime) {
  pendingObjects_.push_back({o.weak_from_this(), atTime});
}

void World::QueueDestroy(Component& c) { pendingComponents_.push_back(c.weak_from_this()); }

// Each round takes what is due now and leaves the rest: at time 5.0 an object set for 5.0 goes and
// one set for 5.1 stays. The limit of 64 rounds stops hooks that keep queueing destroys from
// hanging the frame.
void World::FlushDestroys() {
  const double now = Time::timeAsDouble();
  // OnDestroy hooks may queue more; keep going until nothing due is left.
  for (int guard = 0; guard < 64; ++guard) {
    // Most frames destroy nothing: no lists made for them.
    if (pendingComponents_.empty() &&
        std::none_of(pendingObjects_.begin(), pendingObjects_.end(), [now](const PendingObject& p) { return p.at <= now; }))
      break;
    std::vector<std::shared_ptr<Object>> due;
    std::vector<PendingObject> later;
    for (auto& p : pendingObjects_) {
      if (p.at > now) {
        later.push_back(p);
      } else if (auto o = p.object.lock(); o && o->alive()) {
        due.push_back(std::move(o));
      }
    }
    std::vector<std::shared_ptr<Object>> comps;
    for (auto& w : pendingComponents_)
      if (auto c = w.lock(); c && c->alive()) comps.push_back(std::move(c));
    // Both queues are settled before any hook runs, so what OnDestroy adds is kept for the next
    // round.
    pendingObjects_ = std::move(later);
    pendingComponents_.clear();
    if (due.empty() && comps.empty()) break;
    for (auto& c : comps) DestroyNow(static_cast<Component&>(*c));
    // Destroying a parent kills its children, so a later entry may already be dead.
    for (auto& o : due)
      if (o->alive()) DestroyNow(static_cast<GameObject&>(*o));
  }
  if (!someDied_) return;
  someDied_ = false;
  std::erase_if(behaviours_, [](const Known& k) { return k.gone(); });
  std::erase_if(unstarted_, [](const Known& k) { return k.gone(); });
}

// Marks the subtree dead, with a parent's hooks before its children's. OnDestroy goes only to
// behaviours whose Awake ran, and runs while the component is not yet marked dead.
void World::Kill(GameObject& o) {
  for (auto& c : o.components_) {
    if (auto* b = ComponentCast<Behaviour>(c.get())) {
      if (b->awoken_) Guard(*b, "OnDestroy", [b] { b->OnDestroy(); });
      Routines::StopAllOf(b);
      Invokes::Cancel(*b);
    }
    c->dead_ = true;
  }
  snapshot_.reset();
  someDied_ = true;
  StructureChanged();
  for (auto& child : o.children_) Kill(*child);
  o.dead_ = true;
}

void World::DestroyNow(GameObject& o) {
  // The erase below may release the last owning reference.
  auto keep = o.shared_from_this();
  // Makes RefreshActivation compute inactive, so OnDisable goes down the subtree before the first
  // OnDestroy.
  o.destroyPending_ = true;
  RefreshActivation(o);  // OnDisable down the tree
  Kill(o);
  if (GameObject* p = o.parent_) {
    std::erase_if(p->children_, [&](const std::shared_ptr<GameObject>& c) { return c.get() == &o; });
    o.parent_ = nullptr;
  } else if (Scene* s = o.scene_) {
    std::erase_if(s->roots_, [&](const std::shared_ptr<GameObject>& c) { return c.get() == &o; });
    o.scene_ = nullptr;
  }
}

void World::DestroyNow(Component& c) {
  auto keep = c.shared_from_this();
  GameObject& o = c.gameObject();
  if (auto* b = ComponentCast<Behaviour>(&c)) {
    if (b->live_) {
      b->live_ = false;
      Guard(*b, "OnDisable", [b] { b->OnDisable(); });
    }
    if (b->awoken_) Guard(*b, "OnDestroy", [b] { b->OnDestroy(); });
    Routines::StopAllOf(b);
    Invokes::Cancel(*b);
  }
  c.dead_ = true;
  snapshot_.reset();
  someDied_ = true;
  StructureChanged();
  std::erase_if(o.components_, [&](const std::shared_ptr<Component>& x) { return x.get() == &c; });
}

void World::Unload(Scene& scene) {
  // DestroyNow erases from roots_, so the loop needs its own copy.
  const auto roots = scene.roots_;
  for (auto& r : roots)
    if (r->alive()) DestroyNow(*r);
  scene.roots_.clear();
}

void World::ReplaceActiveScene(std::unique_ptr<Scene> scene) {
  // The old scene's teardown hooks run while it is still the active one; the swap comes last.
  Unload(*active_);
  FlushDestroys();
  active_ = std::move(scene);
}

void World::FinishLoading(Scene& scene) {
  // Must come first: RefreshActivation reads it to decide whether roots are active.
  scene.loaded_ = true;
  const auto roots = scene.roots_;
  for (auto& r : roots) RefreshActivation(*r);
}

void World::Reset() {
  Unload(*active_);
  Unload(kept_);
  FlushDestroys();
  // Teardown hooks may still queue destroys or start routines, so everything is cleared only after
  // the unloads.
  pendingObjects_.clear();
  pendingComponents_.clear();
  behaviours_.clear();
  unstarted_.clear();
  snapshot_.reset();
  someDied_ = false;
  StructureChanged();
  Routines::Clear();
  Invokes::Clear();
  ScenePause::Clear();
  active_ = std::make_unique<Scene>("Untitled");
  active_->loaded_ = true;
}

}  // namespace qh
