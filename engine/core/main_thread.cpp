#include "engine/core/main_thread.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace qh::MainThread {
namespace {
std::mutex mutex;
std::condition_variable changed;
std::deque<std::function<void()>> queue;
int outstanding = 0;
bool deterministic = false;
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
    if (deterministic) changed.wait(lock, [] { return outstanding <= 0; });
    ready.swap(queue);
  }
  for (auto& fn : ready) fn();
}

void SetDeterministic(bool on) {
  std::lock_guard lock(mutex);
  deterministic = on;
}

bool Deterministic() {
  std::lock_guard lock(mutex);
  return deterministic;
}

}  // namespace qh::MainThread
