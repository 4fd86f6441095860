/*
 * Passes closures through a mutex-guarded queue that Drain empties in posting order. BeginWork and
 * PostWorkDone must come in pairs, since the count they share is what a deterministic Drain waits
 * on.
 */
#include "engine/core/main_thread.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>

#include "engine/core/log.h"

namespace qh::MainThread {
namespace {
std::mutex mutex;
std::condition_variable changed;
std::deque<std::function<void()>> queue;
int outstanding = 0;
bool deterministic = false;
// Main thread only.
std::optional<std::chrono::steady_clock::duration> budget;
std::chrono::milliseconds budgetGiven{0};
bool budgetSpent = false;
}  // namespace

void Post(std::function<void()> fn) {
  std::lock_guard lock(mutex);
  queue.push_back(std::move(fn));
  changed.notify_all();
}

void BeginWork() {
  std::lock_guard lock(mutex);
  ++outstanding;
}

// The result is queued and the count lowered under one lock, so a Drain that sees no outstanding
// work also finds the closure in the queue.
void PostWorkDone(std::function<void()> fn) {
  std::lock_guard lock(mutex);
  queue.push_back(std::move(fn));
  --outstanding;
  changed.notify_all();
}

void Drain() {
  std::deque<std::function<void()>> ready;
  {
    std::unique_lock lock(mutex);
    if (deterministic && !budgetSpent) {
      auto done = [] { return outstanding <= 0; };
      if (!budget) {
        changed.wait(lock, done);
      } else {
        const auto start = std::chrono::steady_clock::now();
        // The budget is shared by all drains: of 5 s, a wait of 2 s leaves 3 s. Once it runs out,
        // budgetSpent stops further waiting until SetWaitBudget is called again.
        const bool inTime = changed.wait_until(lock, start + *budget, done);
        *budget -= std::min(*budget, std::chrono::steady_clock::now() - start);
        budgetSpent = !inTime;
      }
    }
    // Taken under the lock but run after its release, so a closure may call Post without deadlock;
    // what it posts waits for the next Drain.
    ready.swap(queue);
  }
  if (budgetSpent && budget) {
    budget.reset();  // said once
    Debug::LogWarning("Replies kept this run waiting " + std::to_string(budgetGiven.count() / 1000.0).substr(0, 4) +
                      " s in all; later replies arrive when they come, so the run may not repeat exactly");
  }
  for (auto& fn : ready) fn();
}

void SetDeterministic(bool on) {
  std::lock_guard lock(mutex);
  deterministic = on;
}

void SetWaitBudget(std::optional<std::chrono::milliseconds> given) {
  budget = given;
  budgetGiven = given.value_or(std::chrono::milliseconds{0});
  budgetSpent = false;
}

bool Deterministic() {
  std::lock_guard lock(mutex);
  return deterministic;
}

}  // namespace qh::MainThread
