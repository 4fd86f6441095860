#include "engine/physics/physics_system.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider_registry.h"
#include "engine/physics/colliders.h"
#include "engine/physics/flat_table.h"
#include "engine/physics/shapes.h"

namespace qh::Physics {
namespace {
using physics::Pose;
using physics::Shape;

constexpr int kMaxSubSteps = 512;

struct Entry {
  Collider* collider;
  std::uint32_t body;  // index into the frame's bodies
  bool moving;         // the pose changed since the last Detect
  Pose from, to;
  Shape shapeTo;
  float travel;        // how far the shape can move between the poses
  float rate;          // bound on how fast any point of the shape moves, per unit of f
  glm::vec3 lo, hi;    // swept bounds
};

struct Body {
  GameObject* raw;
  std::weak_ptr<Object> weak;
};

struct PendingEvent {
  std::weak_ptr<Object> a, b;
  std::string nameA, tagA, nameB, tagB;
};

using BodyIndex = physics::FlatTable<std::uintptr_t, std::uint32_t, 0>;
// Key: the two body indices, smaller one high; value: the first touching collider pair
// (entry indices, first one high), which orders the events and says which body is first.
using PairTable = physics::FlatTable<std::uint64_t, std::uint64_t, ~std::uint64_t{0}>;

// Body pairs touching at the last Detect, by that frame's body indices.
std::vector<Body> lastBodies;
BodyIndex lastBodyIndex;
PairTable lastContacts;
std::vector<PendingEvent> pending;

std::uint64_t PairKey(std::uint32_t a, std::uint32_t b) {
  if (a > b) std::swap(a, b);
  return (static_cast<std::uint64_t>(a) << 32) | b;
}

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

// Bounds the speed (per unit of the sweep fraction) of every point of the shape and of its
// bounding sphere: position and scale move linearly, the rotation at a steady angle.
float Rate(const Collider& c, const Pose& from, const Pose& to, float angle, const Shape& a, const Shape& b) {
  const glm::vec3 local = c.kind == Collider::Kind::Sphere ? static_cast<const SphereCollider&>(c).center
                                                           : static_cast<const BoxCollider&>(c).center;
  const glm::vec3 ds = to.scale - from.scale;
  const float arm = std::max(glm::length(a.center - from.position), glm::length(b.center - to.position)) +
                    std::max(a.boundRadius(), b.boundRadius());
  float grow;
  if (c.kind == Collider::Kind::Sphere) {
    const glm::vec3 d = glm::abs(ds);
    grow = std::fabs(static_cast<const SphereCollider&>(c).radius) * std::max({d.x, d.y, d.z});
  } else {
    grow = 0.5f * glm::length(ds * static_cast<const BoxCollider&>(c).size);
  }
  return glm::length(to.position - from.position) + angle * arm + glm::length(ds * local) + grow;
}

// How far the point is outside the box (0 inside).
float OutsideBox(const glm::vec3& p, const Shape& box) {
  const glm::vec3 d = p - box.center;
  glm::vec3 out;
  for (int k = 0; k < 3; ++k) out[k] = std::max(std::fabs(glm::dot(d, box.axes[k])) - box.half[k], 0.0f);
  return glm::length(out);
}

// A lower bound on the distance between the shapes (negative: they may touch).
float Gap(const Shape& a, const Shape& b) {
  const float ra = a.boundRadius(), rb = b.boundRadius();
  float gap = glm::length(a.center - b.center) - ra - rb;
  if (gap > 0.0f) return gap;
  // A flat desk's bounding sphere is huge: measure from the other sphere to the box itself.
  if (!b.sphere) gap = std::max(gap, OutsideBox(a.center, b) - ra);
  if (!a.sphere) gap = std::max(gap, OutsideBox(b.center, a) - rb);
  return gap;
}

// Tested at n sub-steps between the poses; a sub-step where the shapes are apart proves
// the sub-steps the gap cannot close in are apart too, so those are skipped.
bool Touching(const Entry& a, const Entry& b) {
  for (int k = 0; k < 3; ++k)
    if (a.hi[k] < b.lo[k] || b.hi[k] < a.lo[k]) return false;
  const float step = 0.25f * std::max(std::min(a.shapeTo.minExtent(), b.shapeTo.minExtent()), 1e-3f);
  const int n = std::clamp(static_cast<int>(std::ceil((a.travel + b.travel) / step)), 1, kMaxSubSteps);
  const float rate = a.rate + b.rate;
  for (int i = 1; i <= n;) {
    const float f = static_cast<float>(i) / static_cast<float>(n);
    const Shape sa = i == n || !a.moving ? a.shapeTo : physics::ShapeAt(*a.collider, physics::Lerp(a.from, a.to, f));
    const Shape sb = i == n || !b.moving ? b.shapeTo : physics::ShapeAt(*b.collider, physics::Lerp(b.from, b.to, f));
    const float gap = Gap(sa, sb);
    if (gap <= 0.0f && physics::Overlap(sa, sb)) return true;
    if (gap <= 0.0f || rate <= 0.0f) {
      if (rate <= 0.0f && gap > 0.0f) return false;  // neither moves: never closer
      ++i;
      continue;
    }
    const float skip = std::ceil((0.999f * gap - 1e-6f) * static_cast<float>(n) / rate);
    i += skip > static_cast<float>(n) ? n + 1 : std::max(1, static_cast<int>(skip));
  }
  return false;
}

void MakeEntry(Collider* c, std::uint32_t body, Entry& e) {
  e.collider = c;
  e.body = body;
  const glm::mat4 world = c->transform().localToWorldMatrix();
  Collider::PoseMemory& last = c->lastPose;
  e.moving = !last.valid || last.world != world;
  if (last.valid) e.from = {last.position, last.rotation, last.scale};
  e.to = e.moving ? physics::Decompose(world) : e.from;
  if (!last.valid) e.from = e.to;
  e.moving = e.moving && last.valid;
  last = {world, e.to.position, e.to.rotation, e.to.scale, true};
  e.shapeTo = physics::ShapeAt(*c, e.to);
  const Shape shapeFrom = e.moving ? physics::ShapeAt(*c, e.from) : e.shapeTo;
  const float angle = e.moving ? Angle(e.from.rotation, e.to.rotation) : 0.0f;
  e.travel = e.moving ? glm::length(e.shapeTo.center - shapeFrom.center) + angle * e.shapeTo.boundRadius() +
                            std::fabs(e.shapeTo.boundRadius() - shapeFrom.boundRadius())
                      : 0.0f;
  e.rate = e.moving ? Rate(*c, e.from, e.to, angle, shapeFrom, e.shapeTo) : 0.0f;
  const float r0 = shapeFrom.boundRadius(), r1 = e.shapeTo.boundRadius();
  e.lo = glm::min(shapeFrom.center - r0, e.shapeTo.center - r1);
  e.hi = glm::max(shapeFrom.center + r0, e.shapeTo.center + r1);
}
}  // namespace

void Detect() {
  std::vector<Entry> entries;
  std::vector<Body> bodies;
  BodyIndex bodyIndex;
  const auto& all = physics::Colliders();
  entries.reserve(all.size());
  bodyIndex.Clear(all.size());
  for (Collider* c : all) {
    if (!Usable(c)) {
      c->lastPose.valid = false;
      continue;
    }
    GameObject* body = BodyOf(c->gameObject());
    auto [index, added] = bodyIndex.Insert(reinterpret_cast<std::uintptr_t>(body), static_cast<std::uint32_t>(bodies.size()));
    if (added) bodies.push_back({body, {}});
    entries.emplace_back();
    MakeEntry(c, *index, entries.back());
  }

  // Sort and sweep along x: only pairs whose swept bounds meet on x are looked at.
  std::vector<std::uint32_t> order(entries.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&entries](std::uint32_t x, std::uint32_t y) {
    return entries[x].lo.x < entries[y].lo.x || (entries[x].lo.x == entries[y].lo.x && x < y);
  });
  PairTable now;
  // As large as last frame's: no regrowth, and with the same pairs in the same slots the
  // comparison with last frame's contacts below reads both tables in order.
  now.Clear(std::max(entries.size(), lastContacts.size()));
  // Touching pairs go into the table in batches, their slots fetched from memory together.
  struct Found {
    std::uint64_t key, colliders;
  };
  std::array<Found, 32> batch;
  std::size_t batched = 0;
  auto flush = [&] {
    for (std::size_t f = 0; f < batched; ++f) now.Prefetch(batch[f].key);
    for (std::size_t f = 0; f < batched; ++f) {
      auto [slot, added] = now.Insert(batch[f].key, batch[f].colliders);
      if (!added) *slot = std::min(*slot, batch[f].colliders);
    }
    batched = 0;
  };
  for (std::size_t k = 0; k < order.size(); ++k) {
    const Entry& first = entries[order[k]];
    for (std::size_t m = k + 1; m < order.size() && entries[order[m]].lo.x <= first.hi.x; ++m) {
      std::uint32_t i = order[k], j = order[m];
      if (i > j) std::swap(i, j);
      const Entry& a = entries[i];
      const Entry& b = entries[j];
      if (a.body == b.body) continue;
      // Of a body pair's touching collider pairs, the first in collider order counts.
      const std::uint64_t colliders = (static_cast<std::uint64_t>(i) << 32) | j;
      if (!Touching(a, b)) continue;
      batch[batched++] = {PairKey(a.body, b.body), colliders};
      if (batched == batch.size()) flush();
    }
  }
  flush();

  // The body's index at the last Detect, when it is still the same living object.
  std::vector<std::uint32_t> before(bodies.size(), ~0u);
  for (std::uint32_t b = 0; b < bodies.size(); ++b) {
    const std::uint32_t* last = lastBodyIndex.Get(reinterpret_cast<std::uintptr_t>(bodies[b].raw));
    if (last && !lastBodies[*last].weak.expired()) before[b] = *last;
  }
  std::vector<std::uint64_t> began;  // first colliders of the body pairs that began touching
  now.ForEach([&](std::uint64_t key, std::uint64_t colliders) {
    const auto x = static_cast<std::uint32_t>(key >> 32), y = static_cast<std::uint32_t>(key);
    if (before[x] != ~0u && before[y] != ~0u && lastContacts.Get(PairKey(before[x], before[y]))) return;
    began.push_back(colliders);
  });
  std::sort(began.begin(), began.end());
  for (Body& b : bodies) b.weak = b.raw->weak_from_this();
  for (std::uint64_t colliders : began) {
    const Body& a = bodies[entries[colliders >> 32].body];
    const Body& b = bodies[entries[static_cast<std::uint32_t>(colliders)].body];
    pending.push_back({a.weak, b.weak, a.raw->name, a.raw->tag, b.raw->name, b.raw->tag});
  }
  lastBodies = std::move(bodies);
  lastBodyIndex = std::move(bodyIndex);
  lastContacts = std::move(now);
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
  lastBodies.clear();
  lastBodyIndex = {};
  lastContacts = {};
  pending.clear();
  for (Collider* c : physics::Colliders()) c->lastPose.valid = false;
}

}  // namespace qh::Physics
