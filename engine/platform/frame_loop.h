#pragma once
#include <functional>

namespace qh {

class Platform;

namespace FrameLoop {
// Called after the platform's events, before Start: the harness feeds scripted input here.
void SetInputHook(std::function<void()> hook);
// Called after the deferred destroys of each frame (before a requested scene load): the
// harness writes dumps and screenshots here.
void SetEndOfFrameHook(std::function<void()> hook);
// Called first in each frame, before the clock moves, with the delta time the clock will
// receive and whether the frame is paused: replays record and check here.
void SetFrameObserver(std::function<void(double dt, bool paused)> observer);
// Called after the frame's play (Start to collision detection, or where they would run
// in a paused frame), before the interface: a replay restarts a game here.
void SetAfterPlayHook(std::function<void()> hook);
// Whether the current frame's play is over (also between frames).
bool PlayDone();
// Runs one frame. Returns false when the platform asks to quit.
bool RunFrame(Platform& platform);
}  // namespace FrameLoop

}  // namespace qh
