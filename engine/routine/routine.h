#pragma once
// Timed routines: C++20 coroutines resumed by the frame loop at one point of the frame.
//
//   Routine Blink(Behaviour* self) { ... co_await Wait(1.0f); ... }
//   handle = StartCoroutine(Blink());
//
// A routine is created suspended; starting it (Behaviour::StartCoroutine) runs its body
// to the first wait before the start returns. It belongs to the behaviour that started
// it and ends, where it waits, when that behaviour's object is deactivated or destroyed.
// The scheduler knows its owners only as keys: the behaviour side (engine/core) starts
// and stops them, pushes the frame clock and says where errors go.
//
// Rules that keep routines safe (g++ 12, ASan):
//  - coroutine lambdas capture nothing and take their parameters by value;
//  - member-function routines may use `this`: they are stopped before the object dies;
//  - frames are destroyed only when no routine is executing (stopping oneself is fine);
//  - a child routine awaited with `co_await child()` is started inline, no symmetric
//    transfer, so long chains do not grow the stack;
//  - an exception in a routine is logged and ends that routine only.
#include <concepts>
#include "engine/routine/coroutine.h"
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace qh {

class Routine {
 public:
  struct promise_type {
    std::uint64_t id = 0;  // the scheduler's entry, 0 until started
    std::string error;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();  // a routine that was never started is simply dropped

  Handle release() { return std::exchange(handle_, {}); }
  explicit operator bool() const { return static_cast<bool>(handle_); }

  // Awaiting a routine starts it inline as a child of the awaiting one.
  struct ChildAwaiter {
    Handle child;
    bool await_ready() const noexcept { return !child; }
    bool await_suspend(Handle parent);
    void await_resume() const noexcept {}
  };
  ChildAwaiter operator co_await() && { return ChildAwaiter{release()}; }

 private:
  Handle handle_;
};

// A weak handle to a started routine: stale handles (finished or stopped) do nothing.
struct RoutineHandle {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

// Waits. Times are game seconds, measured from the frame clock.
struct Wait {
  explicit Wait(float seconds) : seconds(seconds) {}
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};
using WaitForSeconds = Wait;

// Resumes at the routine step of the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// Resumes at the first routine step (from the next frame on) where the predicate holds.
struct WaitUntil {
  explicit WaitUntil(std::function<bool()> predicate) : predicate(std::move(predicate)) {}
  std::function<bool()> predicate;
  bool await_ready() const { return false; }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};

// `co_await request` for anything with isDone(), such as an HTTP request.
template <class T>
concept Completable = requires(const T& t) {
  { t.isDone() } -> std::convertible_to<bool>;
};
template <Completable T>
WaitUntil operator co_await(const std::shared_ptr<T>& job) {
  return WaitUntil([job] { return job->isDone(); });
}

namespace Routines {
// Who a routine belongs to: a key to stop it by, a type name for error lines, and a
// weak pointer that tells whether the owner still exists.
struct Owner {
  const void* key = nullptr;
  std::string_view type;  // static text, such as a component's type name
  std::weak_ptr<const void> alive;
};

// Owner entry points (see Behaviour).
RoutineHandle Start(Owner owner, std::string name, Routine routine);
void Stop(RoutineHandle handle);
void StopNamed(const void* owner, std::string_view name);
void StopAllOf(const void* owner);
bool IsRunning(RoutineHandle handle);

// The frame clock as waits see it; set whenever the game clock moves.
void SetClock(int frame, double now);
// Where the line about a routine that threw goes (standard error until set).
void SetErrorSink(void (*sink)(std::string_view line));

// Frame loop: resume every routine that is due. Returns the number resumed.
int Step();
// Drop every routine (scene change, test teardown).
void Clear();
int ActiveCount();
}  // namespace Routines

}  // namespace qh
