#pragma once
// Takes down a replay (replay.h) of the frames from a game's start to its end. It listens
// where outside input enters the engine: the frame loop's clock, the input core's feed, the
// interface's scripted presses and typing, and the ads' hand-overs to the main thread.
// Main thread only. While nothing records, each frame costs one small copy.
#include "engine/replay/replay.h"

namespace qh::replay::Recorder {

// Starts a recording; the current frame is its first and `start`'s clock is set to before
// it. At a scene's start, or a restart of the scene's game: then where in the frame it came
// (Start::Restart) is taken down too.
void Begin(Start start, bool sceneStart);
bool Recording();
// The replay so far, claiming `claimed`; recording stops.
Replay Finish(const Result& claimed);
void Stop();

}  // namespace qh::replay::Recorder
