#pragma once
// The game clock, read once per frame so every behaviour of a frame sees the same time.
namespace qh::Time {

float time();             // game seconds since the run began, at the start of this frame
double timeAsDouble();    // the same, without float rounding (timers use this)
float deltaTime();        // seconds since the previous frame; 0 while the scene is paused
int frameCount();         // frames begun so far
// The run clock: like time() but it goes on while the scene is paused (engine/core/pause.h).
// Headless, frames × step. Interface motion, full-screen ads and the harness's schedule use it.
double unscaledTime();
float unscaledDeltaTime();

// Frame loop only: begin a frame that is dt seconds after the previous one; a paused
// frame advances only the run clock.
void BeginFrame(double dt, bool paused = false);
void Reset();
// Replays: the clock as it stood when the recorded game began, so every time the game
// reads comes out in the same bits.
void SetClock(double time, double unscaledTime, int frames);

}  // namespace qh::Time
