/*
 * Keeps an entry for each started coroutine and resumes it when its wait is over. Start hands the
 * coroutine frame to the one shared Scheduler and runs it at once; an awaiter then records in the
 * entry what it waits for, and Step tests that record against the clock. SetClock must raise the
 * frame number between steps, because a wait parked in frame 7 is not due until the number is
 * above 7. Ending has two stages: Retire makes an entry unfindable and queues its frame for
 * destruction, and Step or Clear later erases the entry itself.
 */
#include "engine/routine/routine.h"

#include <cstdio>
#include <unordered_map>
#include <vector>

namespace qh {
namespace {

enum class WaitKind { None, Time, Frame, Until, Child };

struct Entry {
  std::uint64_t id = 0;
  Routine::Handle handle;
  const void* owner = nullptr;
  std::string_view ownerType;
  std::weak_ptr<const void> ownerAlive;
  std::string name;
  WaitKind kind = WaitKind::None;
  double due = 0.0;
  int parkedFrame = 0;
  std::function<bool()> until;
  std::uint64_t parent = 0;  // the routine awaiting this one, if any
  bool stopped = false;
  bool running = false;
  bool retired = false;  // finished or stopped; dropped at the next compaction
};

// Owns the entries through unique_ptr, so the raw pointers in `order` survive a rehash of the map.
// An entry must leave `order` and `entries` together, or `order` would keep a dangling pointer.
struct Scheduler {
  std::unordered_map<std::uint64_t, std::unique_ptr<Entry>> entries;  // live and retired
  std::vector<Entry*> order;  // start order: routines resume in the order they began
  int live = 0;
  std::vector<Routine::Handle> graveyard;
  std::uint64_t nextId = 0;
  int depth = 0;  // routines executing right now (nested starts)
  int frame = 0;
  double now = 0.0;
  void (*errorSink)(std::string_view) = [](std::string_view line) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  };

  // Retired entries count as absent, so an old id yields null even before compaction.
  Entry* Find(std::uint64_t id) {
    auto it = entries.find(id);
    return it == entries.end() || it->second->retired ? nullptr : it->second.get();
  }

  void Bury() {
    if (depth != 0) return;
    // Destroying a frame runs the destructors of its locals, which may stop other routines and add
    // to the graveyard. Moving the list out first keeps this loop's iterators valid.
    auto dead = std::move(graveyard);
    graveyard.clear();
    for (auto h : dead) h.destroy();
  }

  // Removes a routine that is not executing; its frame is destroyed once nothing runs.
  void Retire(Entry* e) {
    // The error text lives in the promise, inside the frame, so it must be read before Bury can
    // destroy that frame.
    if (!e->handle.promise().error.empty()) {
      std::string owner = e->owner && !e->ownerAlive.expired() ? std::string(e->ownerType) : "?";
      errorSink("Exception in routine " + (e->name.empty() ? std::string("<unnamed>") : e->name) + " of " +
                      owner + ": " + e->handle.promise().error);
    }
    graveyard.push_back(e->handle);
    e->retired = true;
    --live;
    Bury();
  }

  void Resume(Entry* e) {
    // Cleared before the body runs: the next await sets a new kind, and a routine that finishes
    // keeps None, which Due never selects.
    e->kind = WaitKind::None;
    e->running = true;
    ++depth;
    e->handle.resume();
    --depth;
    e->running = false;
  }

  // Resumes a routine; when it finishes, resumes the parent that awaited it, and so on,
  // in a loop rather than by recursion.
  void ResumeChain(std::uint64_t id) {
    while (id != 0) {
      Entry* e = Find(id);
      if (!e) return;
      Resume(e);
      // Still waiting, so the chain ends here. A routine stopped during its own run falls through
      // and is retired now that it has returned.
      if (!e->handle.done() && !e->stopped) return;
      const std::uint64_t parent = e->parent;
      Retire(e);
      Entry* p = parent ? Find(parent) : nullptr;
      // Only a parent parked on Child goes on in the same step. If the child was stopped during
      // its run, Stop has already moved the parent to Frame, so it waits for a later step.
      id = (p && p->kind == WaitKind::Child && !p->running) ? parent : 0;
    }
  }

  Entry* Create(const Routines::Owner& owner, std::string name, Routine::Handle h) {
    auto e = std::make_unique<Entry>();
    // Ids start at 1, which leaves 0 free to mean no routine or no parent.
    e->id = ++nextId;
    e->handle = h;
    e->owner = owner.key;
    e->ownerType = owner.type;
    e->ownerAlive = owner.alive;
    e->name = std::move(name);
    // Awaiters receive only a coroutine handle; this id is how Current gets from it back to the
    // entry.
    h.promise().id = e->id;
    Entry* raw = e.get();
    entries.emplace(raw->id, std::move(e));
    order.push_back(raw);
    ++live;
    return raw;
  }

  void Stop(Entry* e) {
    if (e->stopped) return;
    e->stopped = true;
    // A parent waiting on this child goes on at the next step.
    if (Entry* p = e->parent ? Find(e->parent) : nullptr; p && p->kind == WaitKind::Child) {
      p->kind = WaitKind::Frame;
      p->parkedFrame = frame;
    }
    // A running routine cannot be retired under its own feet; whoever resumed it does that when it
    // returns.
    if (!e->running) Retire(e);
  }

  // Comparing frames as well as time means that even a zero-second wait parked in frame 7 resumes
  // in frame 8 at the earliest.
  bool Due(Entry* e, int frame, double now) {
    if (e->running || e->stopped) return false;
    switch (e->kind) {
      case WaitKind::Time: return e->parkedFrame < frame && now >= e->due;
      case WaitKind::Frame: return e->parkedFrame < frame;
      case WaitKind::Until: return e->parkedFrame < frame && e->until();
      default: return false;
    }
  }
};

Scheduler& S() {
  static Scheduler s;
  return s;
}

Entry* Current(Routine::Handle h) { return S().Find(h.promise().id); }

}  // namespace

// Rethrows the current exception to find its type. The text must not stay empty, since Retire
// takes an empty error to mean a normal end.
void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    error = e.what();
  } catch (...) {
    error = "unknown exception";
  }
  if (error.empty()) error = "exception";
}

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = std::exchange(other.handle_, {});
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

// Returning true leaves the parent suspended; false lets it carry on without a pause. The child
// takes the parent's owner and name, so StopNamed and StopAllOf reach both.
bool Routine::ChildAwaiter::await_suspend(Handle parentHandle) {
  Scheduler& s = S();
  Entry* parent = Current(parentHandle);
  if (!parent) {
    // The awaiter holds the only handle to this frame, and with no entry for the parent nothing
    // else would destroy it.
    child.destroy();
    return false;
  }
  Entry* c = s.Create({parent->owner, parent->ownerType, parent->ownerAlive}, parent->name, child);
  c->parent = parent->id;
  const std::uint64_t childId = c->id;
  s.Resume(c);
  // Looked up again by id, because the child's body may have changed the scheduler while it ran.
  c = s.Find(childId);
  if (c && !c->handle.done() && !c->stopped) {
    parent->kind = WaitKind::Child;
    return true;
  }
  if (c) s.Retire(c);
  return false;  // finished at once: the parent goes straight on
}

void Wait::await_suspend(Routine::Handle h) const {
  if (Entry* e = Current(h)) {
    e->kind = WaitKind::Time;
    // At game time 10.0 a wait of 1.5 seconds falls due at 11.5.
    e->due = S().now + seconds;
    e->parkedFrame = S().frame;
  }
}

void NextFrame::await_suspend(Routine::Handle h) const {
  if (Entry* e = Current(h)) {
    e->kind = WaitKind::Frame;
    e->parkedFrame = S().frame;
  }
}

void WaitUntil::await_suspend(Routine::Handle h) {
  if (Entry* e = Current(h)) {
    e->kind = WaitKind::Until;
    e->until = std::move(predicate);
    e->parkedFrame = S().frame;
  }
}

namespace Routines {

RoutineHandle Start(Owner owner, std::string name, Routine routine) {
  if (!routine) return {};
  Scheduler& s = S();
  Entry* e = s.Create(owner, std::move(name), routine.release());
  // A routine that finishes in its first run still gives a non-zero handle, but IsRunning is then
  // false for it.
  const RoutineHandle handle{e->id};
  s.ResumeChain(e->id);
  return handle;
}

void Stop(RoutineHandle handle) {
  if (Entry* e = S().Find(handle.id)) S().Stop(e);
}

template <class Pred>
static void StopWhere(Pred pred) {
  Scheduler& s = S();
  // Ids are gathered first because stopping can run destructors that change `order`; each is
  // looked up again in case an earlier stop already ended it.
  std::vector<std::uint64_t> ids;
  for (Entry* e : s.order)
    if (!e->retired && pred(*e)) ids.push_back(e->id);
  for (auto id : ids)
    if (Entry* e = s.Find(id)) s.Stop(e);
}

void StopNamed(const void* owner, std::string_view name) {
  StopWhere([&](const Entry& e) { return e.owner == owner && e.name == name; });
}

void StopAllOf(const void* owner) {
  StopWhere([&](const Entry& e) { return e.owner == owner; });
}

void SetClock(int frame, double now) {
  S().frame = frame;
  S().now = now;
}

void SetErrorSink(void (*sink)(std::string_view line)) {
  if (sink) S().errorSink = sink;
}

bool IsRunning(RoutineHandle handle) {
  Entry* e = S().Find(handle.id);
  return e && !e->stopped;
}

int Step() {
  Scheduler& s = S();
  const int frame = s.frame;
  const double now = s.now;
  // Fixed before the loop: routines started during this step are appended beyond it and have
  // already had their first run in Start.
  const size_t count = s.order.size();
  int resumed = 0;
  // Owners stop their routines when deactivated or destroyed, so no owner check is needed here.
  for (size_t i = 0; i < count; ++i) {
    Entry* e = s.order[i];
    if (e->retired || !s.Due(e, frame, now)) continue;
    // Counts chains, so a parent resumed by its finishing child adds nothing.
    ++resumed;
    s.ResumeChain(e->id);
  }
  std::erase_if(s.order, [&](Entry* e) {
    if (!e->retired) return false;
    s.entries.erase(e->id);
    return true;
  });
  s.Bury();
  return resumed;
}

void Clear() {
  Scheduler& s = S();
  std::vector<Entry*> all(s.order);
  for (Entry* e : all)
    if (!e->retired) s.Stop(e);
  // Routines executing right now are retired when they return; drop the rest.
  std::erase_if(s.order, [&](Entry* e) {
    if (!e->retired || e->running) return false;
    s.entries.erase(e->id);
    return true;
  });
  s.Bury();
}

int ActiveCount() { return S().live; }

}  // namespace Routines
}  // namespace qh
