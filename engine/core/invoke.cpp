/*
 * Keeps one table of named calls owed to behaviours and runs those that are due. Schedule appends
 * an entry, Cancel only marks entries, and Step walks the table by index, makes at most one call
 * per entry, then erases what was marked. A cancelled entry can therefore linger until a Step
 * ends, so code that reads the table must check the flag.
 */
#include "engine/core/invoke.h"

#include <memory>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace qh::Invokes {
namespace {

struct Call {
  std::uint64_t id = 0;
  Behaviour* owner = nullptr;
  std::weak_ptr<const Object> ownerAlive;
  std::string method;
  double start = 0.0;
  double delay = 0.0;
  double rate = 0.0;
  long long count = 0;  // calls made so far
  bool cancelled = false;

  // With start 10, delay 1 and rate 0.5 the calls fall at 11, 11.5 and 12. If a frame arrives at
  // 12.2 with count still 0, Step makes one call and leaves the others to the following steps.
  double due() const { return start + delay + static_cast<double>(count) * rate; }
};

struct Table {
  std::vector<Call> calls;
  std::uint64_t nextId = 0;
};

Table& T() {
  static Table t;
  return t;
}

bool OwnerAlive(const Call& c) {
  auto strong = c.ownerAlive.lock();
  return strong && strong->alive();
}

}  // namespace

void Schedule(Behaviour& owner, std::string method, float delay, float rate) {
  Call c;
  c.id = ++T().nextId;
  c.owner = &owner;
  c.ownerAlive = owner.weak_from_this();
  c.method = std::move(method);
  c.start = Time::timeAsDouble();
  c.delay = delay;
  c.rate = rate;
  T().calls.push_back(std::move(c));
}

void Cancel(const Behaviour& owner) {
  // Marks rather than erases, since a method called by Step may cancel calls while Step is still
  // indexing the table.
  for (Call& c : T().calls)
    if (c.owner == &owner) c.cancelled = true;
}

void Cancel(const Behaviour& owner, std::string_view method) {
  for (Call& c : T().calls)
    if (c.owner == &owner && c.method == method) c.cancelled = true;
}

bool IsInvoking(const Behaviour& owner, std::string_view method) {
  for (const Call& c : T().calls)
    if (!c.cancelled && c.owner == &owner && c.method == method) return true;
  return false;
}

void Step() {
  Table& t = T();
  const double now = Time::timeAsDouble();
  // Calls scheduled by the calls we make now wait for the next step.
  const size_t count = t.calls.size();
  for (size_t i = 0; i < count; ++i) {
    if (t.calls[i].cancelled) continue;
    if (!OwnerAlive(t.calls[i])) {
      t.calls[i].cancelled = true;
      continue;
    }
    if (now < t.calls[i].due()) continue;
    const bool repeating = t.calls[i].rate > 0.0;
    if (repeating) {
      ++t.calls[i].count;
    } else {
      // Marked before the call is made, so that inside the method IsInvoking no longer counts it
      // and the method may schedule itself again.
      t.calls[i].cancelled = true;
    }
    Behaviour* owner = t.calls[i].owner;
    const std::string method = t.calls[i].method;  // the vector may grow while it runs
    if (!owner->CallMethod(method)) {
      Debug::LogError("Invoke: " + std::string(owner->TypeName()) + " has no method named " + method);
      t.calls[i].cancelled = true;
    }
  }
  std::erase_if(t.calls, [](const Call& c) { return c.cancelled; });
}

void Clear() { T().calls.clear(); }

}  // namespace qh::Invokes
