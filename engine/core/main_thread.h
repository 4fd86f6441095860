#pragma once
// The one hand-over point from worker threads to the game: workers post closures, the
// frame loop runs them on the main thread at the start of each frame.
//
// Deterministic runs (headless): a worker announces work with BeginWork() before it goes
// off-thread, and the frame's Drain() waits until every announced piece has posted its
// result, so a reply lands on a fixed frame whatever the machine's speed. A wait budget
// bounds the wall time a run spends so: once it is used up (a service that takes its time),
// the run says so once and stops waiting, and later results land when they come.
#include <chrono>
#include <functional>
#include <optional>

namespace qh::MainThread {

// Thread-safe. The closure runs on the main thread at the next Drain().
void Post(std::function<void()> fn);

// Thread-safe. Marks one piece of outstanding work; the matching Post must pass done=true.
void BeginWork();
void PostWorkDone(std::function<void()> fn);

// Main thread only. Runs everything posted so far; in deterministic mode first waits
// for all outstanding work.
void Drain();

void SetDeterministic(bool on);
bool Deterministic();

// Main thread. The wall time that deterministic drains may wait in all from now on;
// nullopt (the default) waits without bound.
void SetWaitBudget(std::optional<std::chrono::milliseconds> budget);

}  // namespace qh::MainThread
