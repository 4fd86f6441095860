#pragma once
// The game clock, read once per frame so every behaviour of a frame sees the same time.
namespace qh::Time {

float time();             // game seconds since the run began, at the start of this frame
double timeAsDouble();    // the same, without float rounding (timers use this)
float deltaTime();        // seconds since the previous frame
int frameCount();         // frames begun so far

// Frame loop only: begin a frame that is dt seconds after the previous one.
void BeginFrame(double dt);
void Reset();

}  // namespace qh::Time
