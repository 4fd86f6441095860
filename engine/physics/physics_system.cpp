#include "engine/physics/physics_system.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/det_math.h"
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

// The swept bounds in the order of the sweep, packed for the pair search.
struct SweepBox {
  float lo[3], hi[3];
  std::uint32_t body, entry;
};

struct Body {
  GameObject* raw;
  std::weak_ptr<Object> weak;
};

struct PendingEvent {
  std::weak_ptr<Object> a, b;
  std::string nameA, tagA, nameB, tagB;
};

// A touching collider pair: its body pair (smaller body index in the high bits, packed
// by BodyBits) and its entry pair (smaller index in the high half).
struct Touch {
  std::uint64_t bodies, colliders;
};

using BodyIndex = physics::FlatTable<std::uintptr_t, std::uint32_t, 0>;

// A collider's world pose at a Detect and the shape it gave, with the sizes it was made from
// (so a still collider is not redone); kept in one list, in the order of that Detect.
struct Memo {
  Pose pose;
  Shape shape;
  glm::vec3 center, size;  // a sphere's radius in size.x
};

// What the last Detect saw; its buffers are reused by the next one.
struct Memory {
  std::uint64_t structure = ~std::uint64_t{0};  // World::structureVersion() then
  std::vector<Collider*> usable;                 // the colliders taken, in order
  std::vector<Body> bodies;
  std::vector<std::uint32_t> entryBody;  // body index of each usable collider
  BodyIndex bodyIndex;
  int bodyBits = 0;
  std::vector<std::uint64_t> contacts;  // touching body pairs, packed and sorted
  std::vector<std::uint32_t> order;     // entries by the low x of their bounds
  std::vector<Memo> memos;              // by Collider::lastPose.slot
};
Memory last;

// Per-frame working lists, kept for their capacity.
struct Scratch {
  std::vector<Collider*> usable;
  std::vector<Entry> entries;
  std::vector<Memo> memos;
  std::vector<Body> bodies;
  std::vector<std::uint32_t> entryBody, order, after;
  std::vector<SweepBox> sweep;
  std::vector<float> lox, hix, loy, hiy, loz, hiz;
  std::vector<std::uint32_t> sweepBody;
  std::vector<std::uint64_t> packed, packedSpare;
  std::vector<Touch> wide, wideSpare;
  std::vector<std::uint64_t> contacts, firsts, lastMapped, began;
};
Scratch scratch;

std::vector<PendingEvent> pending;

int BitsFor(std::size_t count) {
  int bits = 1;
  while ((std::size_t{1} << bits) < count) ++bits;
  return bits;
}

std::uint64_t Pack(std::uint32_t a, std::uint32_t b, int bits) {
  if (a > b) std::swap(a, b);
  return (static_cast<std::uint64_t>(a) << bits) | b;
}

GameObject* BodyOf(GameObject& o) {
  for (GameObject* g = &o; g; g = g->parent())
    if (g->GetComponent<Rigidbody>()) return g;
  return o.root();
}

float Angle(const glm::quat& a, const glm::quat& b) {
  const float d = std::min(1.0f, std::fabs(glm::dot(a, b)));
  return 2.0f * dmath::acos(d);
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

// sqrt(v) > r, as the float sqrt rounds, without the sqrt when v is clearly on one side.
bool RootAbove(float v, float r) {
  constexpr float kMargin = 1e-5f;
  const float below = r * (1.0f - kMargin), above = r * (1.0f + kMargin);
  if (v < below * below) return false;
  if (v > above * above) return true;
  return std::sqrt(v) > r;
}

// OutsideBox(p, box) > r, computed the same way.
bool OutsideBoxBeyond(const glm::vec3& p, const Shape& box, float r) {
  const glm::vec3 d = p - box.center;
  glm::vec3 out;
  for (int k = 0; k < 3; ++k) out[k] = std::max(std::fabs(glm::dot(d, box.axes[k])) - box.half[k], 0.0f);
  return RootAbove(glm::dot(out, out), r);
}

// Gap(a, b) > 0, the same answer with fewer square roots (still pairs are tested only so).
bool Apart(const Shape& a, const Shape& b) {
  const float ra = a.boundRadius(), rb = b.boundRadius();
  const glm::vec3 d = a.center - b.center;
  const float x = glm::dot(d, d), sum = ra + rb;
  // length(d) - ra - rb > 0, decided by the root alone when it is clear.
  constexpr float kMargin = 1e-5f;
  const float below = sum * (1.0f - kMargin), above = sum * (1.0f + kMargin);
  if (x > above * above) return true;
  if (!(x < below * below) && std::sqrt(x) - ra - rb > 0.0f) return true;
  if (!b.sphere && OutsideBoxBeyond(a.center, b, ra)) return true;
  if (!a.sphere && OutsideBoxBeyond(b.center, a, rb)) return true;
  return false;
}

// Tested at n sub-steps between the poses (their swept bounds meet); a sub-step where the
// shapes are apart proves the sub-steps the gap cannot close in are apart too, so those are
// skipped.
bool Touching(const Entry& a, const Entry& b) {
  if (!a.moving && !b.moving) return !Apart(a.shapeTo, b.shapeTo) && physics::Overlap(a.shapeTo, b.shapeTo);
  const float step = 0.25f * std::max(std::min(a.shapeTo.minExtent(), b.shapeTo.minExtent()), 1e-3f);
  const int n = dmath::ClampToInt(std::ceil((a.travel + b.travel) / step), 1, kMaxSubSteps);
  const float rate = a.rate + b.rate;
  for (int i = 1; i <= n;) {
    const float f = static_cast<float>(i) / static_cast<float>(n);
    const Shape sa = i == n || !a.moving ? a.shapeTo : physics::ShapeAt(*a.collider, physics::Lerp(a.from, a.to, f));
    const Shape sb = i == n || !b.moving ? b.shapeTo : physics::ShapeAt(*b.collider, physics::Lerp(b.from, b.to, f));
    float gap = Gap(sa, sb);
    // Boxes near each other (a hand over the desk): their face axes give a closer bound.
    if (gap <= 0.0f && rate > 0.0f && !sa.sphere && !sb.sphere) gap = std::max(gap, physics::FaceGap(sa, sb));
    if (gap <= 0.0f && physics::Overlap(sa, sb)) return true;
    if (gap <= 0.0f || rate <= 0.0f) {
      if (rate <= 0.0f && gap > 0.0f) return false;  // neither moves: never closer
      ++i;
      continue;
    }
    const float skip = std::ceil((0.999f * gap - 1e-6f) * static_cast<float>(n) / rate);
    i += skip > static_cast<float>(n) ? n + 1 : dmath::ClampToInt(skip, 1, n);
  }
  return false;
}

// The world poses of this Detect's parents, composed once for all their colliders.
struct ParentPoses {
  physics::FlatTable<std::uintptr_t, std::uint32_t, 0> index;
  std::vector<Pose> poses;  // scale.x NaN: not composable
  bool used = false;
};
ParentPoses parentPoses;

// The world pose composed up the parents without a matrix, when nothing on the way mirrors
// and no parent scales unevenly (the pose then holds the whole placement); false otherwise.
bool ComposePose(const Transform& t, Pose& out) {
  const glm::vec3 s = t.localScale;
  if (!(s.x > 0.0f && s.y > 0.0f && s.z > 0.0f)) return false;
  const Transform* parent = t.parent();
  if (!parent) {
    out = {t.localPosition, glm::normalize(t.localRotation), s};
    return true;
  }
  ParentPoses& cache = parentPoses;
  if (!cache.used) {
    cache.index.Clear(16);
    cache.poses.clear();
    cache.used = true;
  }
  Pose up;
  if (const std::uint32_t* at = cache.index.Get(reinterpret_cast<std::uintptr_t>(parent))) {
    up = cache.poses[*at];
  } else {
    if (!ComposePose(*parent, up) || up.scale.x != up.scale.y || up.scale.y != up.scale.z)
      up.scale.x = std::numeric_limits<float>::quiet_NaN();
    cache.index.Insert(reinterpret_cast<std::uintptr_t>(parent), static_cast<std::uint32_t>(cache.poses.size()));
    cache.poses.push_back(up);
  }
  if (std::isnan(up.scale.x)) return false;
  out.position = up.position + up.rotation * (up.scale.x * t.localPosition);
  out.rotation = glm::normalize(up.rotation * t.localRotation);
  out.scale = up.scale.x * s;
  return true;
}

bool SamePose(const Pose& a, const Pose& b) {
  return a.position == b.position && a.rotation == b.rotation && a.scale == b.scale;
}

// What the collider's shape is made from besides the pose.
void ShapeSizes(const Collider& c, glm::vec3& center, glm::vec3& size) {
  if (c.kind == Collider::Kind::Sphere) {
    const auto& sphere = static_cast<const SphereCollider&>(c);
    center = sphere.center;
    size = {sphere.radius, 0.0f, 0.0f};
  } else {
    const auto& box = static_cast<const BoxCollider&>(c);
    center = box.center;
    size = box.size;
  }
}

void MakeEntry(Collider* c, std::uint32_t index, std::uint32_t body, Entry& e, Memo& out) {
  e.collider = c;
  e.body = body;
  const Memo* mem = c->lastPose.valid ? &last.memos[c->lastPose.slot] : nullptr;
  if (!ComposePose(c->transform(), e.to)) e.to = physics::Decompose(c->transform().localToWorldMatrix());
  e.moving = mem && !SamePose(mem->pose, e.to);
  if (mem && !e.moving) e.to = mem->pose;
  e.from = mem ? mem->pose : e.to;
  glm::vec3 center, size;
  ShapeSizes(*c, center, size);
  const bool sameSizes = mem && mem->center == center && mem->size == size;
  if (!sameSizes) {
    e.shapeTo = physics::ShapeAt(*c, e.to);
  } else {
    e.shapeTo = mem->shape;
    if (e.moving && mem->pose.scale == e.to.scale) {
      physics::MoveShape(*c, e.to, e.shapeTo);
    } else if (e.moving) {
      e.shapeTo = physics::ShapeAt(*c, e.to);
    }
  }
  const Shape shapeFrom = !e.moving ? e.shapeTo : sameSizes ? mem->shape : physics::ShapeAt(*c, e.from);
  out = {e.to, e.shapeTo, center, size};
  c->lastPose = {index, true};
  const float angle = e.moving ? Angle(e.from.rotation, e.to.rotation) : 0.0f;
  e.travel = e.moving ? glm::length(e.shapeTo.center - shapeFrom.center) + angle * e.shapeTo.boundRadius() +
                            std::fabs(e.shapeTo.boundRadius() - shapeFrom.boundRadius())
                      : 0.0f;
  e.rate = e.moving ? Rate(*c, e.from, e.to, angle, shapeFrom, e.shapeTo) : 0.0f;
  const float r0 = shapeFrom.boundRadius(), r1 = e.shapeTo.boundRadius();
  e.lo = glm::min(shapeFrom.center - r0, e.shapeTo.center - r1);
  e.hi = glm::max(shapeFrom.center + r0, e.shapeTo.center + r1);
}

bool SweepLess(const SweepBox& x, const SweepBox& y) { return x.lo[0] < y.lo[0] || (x.lo[0] == y.lo[0] && x.entry < y.entry); }

// The boxes by their low x. Last frame's order is nearly right when the same colliders move
// a little, so it is finished by insertion; anything else is sorted afresh.
void SortSweep(std::vector<SweepBox>& sweep, bool sameColliders) {
  if (sameColliders) {
    std::size_t shifts = 0;
    const std::size_t limit = 8 * sweep.size() + 64;
    for (std::size_t k = 1; k < sweep.size() && shifts <= limit; ++k) {
      const SweepBox item = sweep[k];
      std::size_t m = k;
      for (; m > 0 && SweepLess(item, sweep[m - 1]); --m) sweep[m] = sweep[m - 1];
      sweep[m] = item;
      shifts += k - m;
    }
    if (shifts <= limit) return;
  }
  std::sort(sweep.begin(), sweep.end(), SweepLess);
}

// Sorts by key(item), the low `bits` of it, items of one key in the order they came (which
// one of them comes first decides the order of the frame's collision events, so it must not
// depend on the C++ library's sort): 11 bits at a time, or by comparison when there are few.
template <typename T, typename KeyOf>
void SortByKey(std::vector<T>& items, std::vector<T>& spare, int bits, KeyOf key) {
  // Boxes laid out along the sweep give their pairs in order already.
  if (std::is_sorted(items.begin(), items.end(), [&key](const T& x, const T& y) { return key(x) < key(y); })) return;
  if (items.size() < 256) {
    std::stable_sort(items.begin(), items.end(), [&key](const T& x, const T& y) { return key(x) < key(y); });
    return;
  }
  constexpr int kDigit = 11;
  constexpr std::uint64_t kMask = (std::uint64_t{1} << kDigit) - 1;
  std::array<std::uint32_t, kMask + 1> count;
  spare.resize(items.size());
  for (int shift = 0; shift < bits; shift += kDigit) {
    count.fill(0);
    for (const T& t : items) ++count[(key(t) >> shift) & kMask];
    std::uint32_t sum = 0;
    for (std::uint32_t& c : count) sum += std::exchange(c, sum);
    for (const T& t : items) spare[count[(key(t) >> shift) & kMask]++] = t;
    items.swap(spare);
  }
}

// A touching collider pair as one word: body pair, then the two entry indices.
struct PackedTouches {
  int entryBits;
  std::vector<std::uint64_t>& items;
  std::vector<std::uint64_t>& spare;
  void Add(std::uint64_t bodies, std::uint32_t i, std::uint32_t j) {
    items.push_back((bodies << (2 * entryBits)) | (static_cast<std::uint64_t>(i) << entryBits) | j);
  }
  std::uint64_t Bodies(std::uint64_t t) const { return t >> (2 * entryBits); }
  std::uint64_t Colliders(std::uint64_t t) const {
    const std::uint64_t mask = (std::uint64_t{1} << entryBits) - 1;
    return (((t >> entryBits) & mask) << 32) | (t & mask);
  }
  void Sort(int bodyBits) {
    SortByKey(items, spare, bodyBits, [this](std::uint64_t t) { return t >> (2 * entryBits); });
  }
};

// The same in two words, for more colliders than one word can index.
struct WideTouches {
  std::vector<Touch>& items;
  std::vector<Touch>& spare;
  void Add(std::uint64_t bodies, std::uint32_t i, std::uint32_t j) {
    items.push_back({bodies, (static_cast<std::uint64_t>(i) << 32) | j});
  }
  std::uint64_t Bodies(const Touch& t) const { return t.bodies; }
  std::uint64_t Colliders(const Touch& t) const { return t.colliders; }
  void Sort(int bodyBits) {
    SortByKey(items, spare, bodyBits, [](const Touch& t) { return t.bodies; });
  }
};

// Which bodies the usable colliders belong to; last frame's answer while nothing in the
// hierarchy changed and the same colliders are usable.
bool FindBodies(Scratch& s) {
  const std::uint64_t structure = World::Get().structureVersion();
  if (structure == last.structure && s.usable == last.usable) {
    s.bodies.swap(last.bodies);
    s.entryBody.swap(last.entryBody);
    return true;
  }
  s.bodies.clear();
  s.entryBody.clear();
  BodyIndex index;
  index.Clear(s.usable.size());
  for (Collider* c : s.usable) {
    GameObject* body = BodyOf(c->gameObject());
    auto [at, added] = index.Insert(reinterpret_cast<std::uintptr_t>(body), static_cast<std::uint32_t>(s.bodies.size()));
    if (added) s.bodies.push_back({body, body->weak_from_this()});
    s.entryBody.push_back(*at);
  }
  // The body's index now, by its index at the last Detect, when it is the same living object.
  s.after.assign(last.bodies.size(), ~0u);
  for (std::uint32_t b = 0; b < s.bodies.size(); ++b) {
    const std::uint32_t* was = last.bodyIndex.Get(reinterpret_cast<std::uintptr_t>(s.bodies[b].raw));
    if (was && !last.bodies[*was].weak.expired()) s.after[*was] = b;
  }
  last.bodyIndex = std::move(index);
  last.structure = structure;
  return false;
}
// Four floats compared at once (GCC's vector extension: SIMD where the target has it).
using Floats = float __attribute__((vector_size(16)));
using Lanes = std::int32_t __attribute__((vector_size(16)));
Floats Load(const float* p) {
  Floats v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The touching pairs of the sorted boxes, and of them one contact per body pair: the first
// touching collider pair in collider order counts (it orders the events and says which body
// is first).
template <typename Touches>
void FindContacts(Scratch& s, int bits, Touches touches) {
  // The sorted boxes as columns: the scan below reads only what it compares.
  const std::size_t count = s.sweep.size();
  // Padded by four: the scan below compares four neighbours at a time.
  for (auto* v : {&s.lox, &s.hix, &s.loy, &s.hiy, &s.loz, &s.hiz}) v->resize(count + 4, 0.0f);
  s.sweepBody.resize(count + 4, 0);
  for (std::size_t k = 0; k < count; ++k) {
    const SweepBox& b = s.sweep[k];
    s.lox[k] = b.lo[0], s.hix[k] = b.hi[0], s.loy[k] = b.lo[1], s.hiy[k] = b.hi[1], s.loz[k] = b.lo[2], s.hiz[k] = b.hi[2];
    s.sweepBody[k] = b.body;
  }
  // On x the boxes are in order: a box's scan ends at the first neighbour past its high x.
  std::fill(s.lox.begin() + static_cast<std::ptrdiff_t>(count), s.lox.end(), std::numeric_limits<float>::infinity());
  const float *lox = s.lox.data(), *loy = s.loy.data(), *hiy = s.hiy.data(), *loz = s.loz.data(), *hiz = s.hiz.data();
  const std::uint32_t* body = s.sweepBody.data();
  for (std::size_t k = 0; k < count; ++k) {
    const float hx = s.hix[k], ly = loy[k], hy = hiy[k], lz = loz[k], hz = hiz[k];
    const std::uint32_t bk = body[k];
    for (std::size_t m = k + 1; m < count; m += 4) {
      const Lanes within = Load(lox + m) <= hx;
      const Lanes meet = within & ~(hy < Load(loy + m)) & ~(Load(hiy + m) < ly) & ~(hz < Load(loz + m)) & ~(Load(hiz + m) < lz);
      std::uint64_t any[2];
      std::memcpy(any, &meet, sizeof any);
      for (int lane = 0; lane < 4 && (any[0] | any[1]); ++lane) {
        const std::size_t n = m + static_cast<std::size_t>(lane);
        if (!meet[lane] || n >= count || body[n] == bk) continue;
        std::uint32_t i = s.sweep[k].entry, j = s.sweep[n].entry;
        if (i > j) std::swap(i, j);
        if (Touching(s.entries[i], s.entries[j])) touches.Add(Pack(bk, body[n], bits), i, j);
      }
      if (!within[3]) break;
    }
  }
  touches.Sort(2 * bits);
  s.contacts.clear();
  s.firsts.clear();
  for (const auto& t : touches.items) {
    const std::uint64_t bodies = touches.Bodies(t), colliders = touches.Colliders(t);
    if (!s.contacts.empty() && s.contacts.back() == bodies) {
      s.firsts.back() = std::min(s.firsts.back(), colliders);
    } else {
      s.contacts.push_back(bodies);
      s.firsts.push_back(colliders);
    }
  }
}
}  // namespace

void Detect() {
  Scratch& s = scratch;
  s.usable.clear();
  for (Collider* c : physics::Colliders()) {
    if (Usable(c)) {
      s.usable.push_back(c);
    } else {
      c->lastPose.valid = false;
    }
  }
  const bool same = FindBodies(s);
  const int bits = BitsFor(s.bodies.size());

  s.entries.resize(s.usable.size());
  s.memos.resize(s.usable.size());
  parentPoses.used = false;
  for (std::uint32_t i = 0; i < s.usable.size(); ++i) MakeEntry(s.usable[i], i, s.entryBody[i], s.entries[i], s.memos[i]);

  // Sort and sweep along x: only pairs whose swept bounds meet on x are looked at.
  const bool sameCount = last.order.size() == s.entries.size();
  s.sweep.resize(s.entries.size());
  for (std::uint32_t k = 0; k < s.sweep.size(); ++k) {
    const std::uint32_t i = sameCount ? last.order[k] : k;
    const Entry& e = s.entries[i];
    s.sweep[k] = {{e.lo.x, e.lo.y, e.lo.z}, {e.hi.x, e.hi.y, e.hi.z}, e.body, i};
  }
  SortSweep(s.sweep, sameCount);
  s.order.resize(s.sweep.size());
  for (std::size_t k = 0; k < s.sweep.size(); ++k) s.order[k] = s.sweep[k].entry;
  const int entryBits = BitsFor(s.entries.size());
  if (2 * bits + 2 * entryBits <= 64) {
    s.packed.clear();
    FindContacts(s, bits, PackedTouches{entryBits, s.packed, s.packedSpare});
  } else {
    s.wide.clear();
    FindContacts(s, bits, WideTouches{s.wide, s.wideSpare});
  }

  // Last frame's contacts in this frame's body indices, sorted the same way.
  std::vector<std::uint64_t>* before = &last.contacts;
  if (!same || bits != last.bodyBits) {
    s.lastMapped.clear();
    const std::uint64_t mask = (std::uint64_t{1} << last.bodyBits) - 1;
    bool sorted = true;
    for (std::uint64_t key : last.contacts) {
      const auto x = static_cast<std::uint32_t>(key >> last.bodyBits), y = static_cast<std::uint32_t>(key & mask);
      const std::uint32_t nx = same ? x : s.after[x], ny = same ? y : s.after[y];
      if (nx == ~0u || ny == ~0u) continue;
      const std::uint64_t mapped = Pack(nx, ny, bits);
      sorted = sorted && (s.lastMapped.empty() || s.lastMapped.back() < mapped);
      s.lastMapped.push_back(mapped);
    }
    if (!sorted) SortByKey(s.lastMapped, s.began, 2 * bits, [](std::uint64_t k) { return k; });
    before = &s.lastMapped;
  }
  s.began.clear();
  for (std::size_t k = 0, m = 0; k < s.contacts.size(); ++k) {
    while (m < before->size() && (*before)[m] < s.contacts[k]) ++m;
    if (m < before->size() && (*before)[m] == s.contacts[k]) continue;
    s.began.push_back(s.firsts[k]);
  }
  std::sort(s.began.begin(), s.began.end());
  for (std::uint64_t colliders : s.began) {
    const Body& a = s.bodies[s.entries[colliders >> 32].body];
    const Body& b = s.bodies[s.entries[static_cast<std::uint32_t>(colliders)].body];
    pending.push_back({a.weak, b.weak, a.raw->name, a.raw->tag, b.raw->name, b.raw->tag});
  }

  last.usable.swap(s.usable);
  last.bodies.swap(s.bodies);
  last.entryBody.swap(s.entryBody);
  last.contacts.swap(s.contacts);
  last.order.swap(s.order);
  last.memos.swap(s.memos);
  last.bodyBits = bits;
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
  last = {};
  pending.clear();
  for (Collider* c : physics::Colliders()) c->lastPose.valid = false;
}

}  // namespace qh::Physics
