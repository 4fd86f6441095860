#pragma once
// The one hand-over point from worker threads to the game: workers post closures, the
// frame loop runs them on the main thread at the start of each frame.
//
// Deterministic runs (headless): a worker announces work with BeginWork() before it goes
// off-thread, and the frame's Drain() waits until every announced piece has posted its
// result, so a reply lands on a fixed frame whatever the machine's speed.
#include <functional>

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

}  // namespace qh::MainThread
