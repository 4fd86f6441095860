#pragma once
// Takes down a replay (replay.h) of the frames from a game's start to its end. It listens
// where outside input enters the engine: the frame loop's clock, the input core's feed, the
// interface's scripted presses and typing, and the ads' hand-overs to the main thread.
// Main thread only. While nothing records, each frame costs one small copy.
#include "engine/replay/replay.h"

namespace qh::replay::Recorder {

// Starts a recording. With the current frame: the game began in it (a scene's first frame),
// so it is the replay's first frame and `start`'s clock is set to before it. Without: the
// game begins after the current frame's play (a new game from a button), so the replay's
// first frame is an empty one of no length and the clock is the current frame's.
void Begin(Start start, bool withCurrentFrame);
bool Recording();
// The replay so far, claiming `claimed`; recording stops.
Replay Finish(const Result& claimed);
void Stop();

}  // namespace qh::replay::Recorder
