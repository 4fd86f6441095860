#include "engine/physics/physics_system.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider_registry.h"
#include "engine/physics/colliders.h"
#include "engine/physics/shapes.h"

namespace qh::Physics {
namespace {
using physics::Pose;
using physics::Shape;

constexpr int kMaxSubSteps = 512;

struct Entry {
  Collider* collider;
  GameObject* body;
  Pose from, to;
  Shape shapeTo;
  float travel;        // how far the shape can move between the poses
  glm::vec3 lo, hi;    // swept bounds
};

struct Contact {
  std::weak_ptr<Object> a, b;  // body roots, a before b in collider order
  const GameObject* rawA;
  const GameObject* rawB;
};

struct PendingEvent {
  std::weak_ptr<Object> a, b;
  std::string nameA, tagA, nameB, tagB;
};

std::vector<Contact> contacts;  // body pairs touching at the last Detect
std::vector<PendingEvent> pending;

GameObject* BodyOf(GameObject& o) {
  for (GameObject* g = &o; g; g = g->parent())
    if (g->GetComponent<Rigidbody>()) return g;
  return o.root();
}

float Angle(const glm::quat& a, const glm::quat& b) {
  const float d = std::min(1.0f, std::fabs(glm::dot(a, b)));
  return 2.0f * std::acos(d);
}

bool Usable(Collider* c) {
  if (!c->alive() || !c->enabled) return false;
  const Component& comp = *c;
  // Components are attached as soon as they are made (GameObject::AddComponent).
  return comp.gameObject().alive() && comp.gameObject().activeInHierarchy();
}

bool Touching(const Entry& a, const Entry& b) {
  for (int k = 0; k < 3; ++k)
    if (a.hi[k] < b.lo[k] || b.hi[k] < a.lo[k]) return false;
  const float step = 0.25f * std::max(std::min(a.shapeTo.minExtent(), b.shapeTo.minExtent()), 1e-3f);
  const int n = std::clamp(static_cast<int>(std::ceil((a.travel + b.travel) / step)), 1, kMaxSubSteps);
  for (int i = 1; i <= n; ++i) {
    const float f = static_cast<float>(i) / static_cast<float>(n);
    const Shape sa = i == n ? a.shapeTo : physics::ShapeAt(*a.collider, physics::Lerp(a.from, a.to, f));
    const Shape sb = i == n ? b.shapeTo : physics::ShapeAt(*b.collider, physics::Lerp(b.from, b.to, f));
    if (physics::Overlap(sa, sb)) return true;
  }
  return false;
}

bool WasTouching(const GameObject* a, const GameObject* b) {
  for (const Contact& c : contacts)
    if (c.rawA == a && c.rawB == b && !c.a.expired() && !c.b.expired()) return true;
  return false;
}
}  // namespace

void Detect() {
  std::vector<Entry> entries;
  for (Collider* c : physics::Colliders()) {
    if (!Usable(c)) {
      c->lastPose.valid = false;
      continue;
    }
    Entry e;
    e.collider = c;
    e.body = BodyOf(c->gameObject());
    const glm::mat4 world = c->transform().localToWorldMatrix();
    e.to = physics::Decompose(world);
    e.from = c->lastPose.valid ? physics::Decompose(c->lastPose.world) : e.to;
    c->lastPose.world = world;
    c->lastPose.valid = true;
    e.shapeTo = physics::ShapeAt(*c, e.to);
    const Shape shapeFrom = physics::ShapeAt(*c, e.from);
    e.travel = glm::length(e.shapeTo.center - shapeFrom.center) +
               Angle(e.from.rotation, e.to.rotation) * e.shapeTo.boundRadius() +
               std::fabs(e.shapeTo.boundRadius() - shapeFrom.boundRadius());
    const float r0 = shapeFrom.boundRadius(), r1 = e.shapeTo.boundRadius();
    e.lo = glm::min(shapeFrom.center - r0, e.shapeTo.center - r1);
    e.hi = glm::max(shapeFrom.center + r0, e.shapeTo.center + r1);
    entries.push_back(e);
  }

  std::vector<Contact> now;
  auto known = [&now](const GameObject* a, const GameObject* b) {
    for (const Contact& c : now)
      if ((c.rawA == a && c.rawB == b) || (c.rawA == b && c.rawB == a)) return true;
    return false;
  };
  for (size_t i = 0; i < entries.size(); ++i) {
    for (size_t j = i + 1; j < entries.size(); ++j) {
      const Entry& a = entries[i];
      const Entry& b = entries[j];
      if (a.body == b.body || known(a.body, b.body) || !Touching(a, b)) continue;
      now.push_back({a.body->weak_from_this(), b.body->weak_from_this(), a.body, b.body});
    }
  }
  for (const Contact& c : now) {
    if (WasTouching(c.rawA, c.rawB) || WasTouching(c.rawB, c.rawA)) continue;
    pending.push_back({c.a, c.b, c.rawA->name, c.rawA->tag, c.rawB->name, c.rawB->tag});
  }
  contacts = std::move(now);
}

void DeliverPending() {
  std::vector<PendingEvent> events;
  events.swap(pending);
  for (const PendingEvent& e : events) {
    auto a = std::static_pointer_cast<GameObject>(e.a.lock());
    auto b = std::static_pointer_cast<GameObject>(e.b.lock());
    if (!a || !b || !a->alive() || !b->alive()) continue;
    World::Get().SendCollision(*a, Collision{b.get(), e.nameB, e.tagB});
    if (b->alive() && a->alive()) World::Get().SendCollision(*b, Collision{a.get(), e.nameA, e.tagA});
  }
}

void Teleported(GameObject& object) {
  std::vector<Collider*> list;
  object.GetComponentsInChildren(list, true);
  for (Collider* c : list) c->lastPose.valid = false;
}

void Reset() {
  contacts.clear();
  pending.clear();
  for (Collider* c : physics::Colliders()) c->lastPose.valid = false;
}

}  // namespace qh::Physics
