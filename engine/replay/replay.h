#pragma once
// A replay: everything a recorded stretch of frames depends on from outside the
// simulation, so that a headless run fed the same gives the same result in the same bits.
// What a frame depends on: the delta time exactly as the clock received it, the scene's
// pause state, the input as the engine's input core took it in (touches in
// reference pixels, keys), scripted presses and typing, and the ads' events as they reached
// their ad objects on the main thread. What the run began from: the scene, the seed, the
// clock, a few settings and the state of the ads. Byte layout: replay_format.h.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/input/input.h"

namespace qh::replay {

struct Event {
  enum class Kind : std::uint8_t { Down, Move, Up, Cancel, Key, Press, Type, Ad };
  Kind kind = Kind::Down;
  std::uint8_t finger = 0;   // Down, Move, Up, Cancel
  glm::vec2 position{0.0f};  // Down, Move
  std::uint8_t key = 0;      // Key: a KeyCode
  std::string text;          // Press: the control's name; Type: the text
  // Press, Type: made once the frame's play was over (between frames): replayed at the
  // frame's end, not with its input.
  bool afterPlay = false;
  // Ad: the format (AdFormat), the event (ads::detail::EventKind), whether it reached an
  // ad object, whether the scene ran again after it.
  std::uint8_t adFormat = 0, adEvent = 0;
  bool adDelivered = false, adResumes = false;

  bool operator==(const Event&) const = default;
};

struct Frame {
  double dt = 0.0;  // as Time::BeginFrame received it
  bool paused = false;
  std::vector<Event> events;

  bool operator==(const Frame&) const = default;
};

// What the recorded run began from.
struct Start {
  std::uint32_t simulation = 0;  // the game's simulation version
  std::string scene;
  std::uint64_t seed = 0;
  double time = 0.0, unscaledTime = 0.0;  // the clock before the first frame
  std::int32_t frame = 0;
  // How the recorded stretch began: with a scene's first frame (None), or with a restart
  // of the scene's game in frame 0 (InInput: after its first `restartAfterEvents` events
  // were fed; AfterPlay: once its play was done). A restart is replayed on a scene that
  // has started, so its frame 0 runs as the recording's did.
  enum class Restart : std::uint8_t { None, InInput, AfterPlay };
  Restart restart = Restart::None;
  std::uint32_t restartAfterEvents = 0;
  std::vector<std::pair<std::string, std::string>> settings;  // written before the scene loads
  std::uint32_t gameFlags = 0;  // the game's own, restored after the first frame
  std::uint8_t adsLoaded = 0;   // bit per AdFormat: its newest ad object was loaded
  std::int8_t adOnScreen = -1;  // the AdFormat of a full-screen ad on screen, or -1
  double adVideoSeconds = 10.0, adCloseDelay = 1.0;
  // The input core's state before frame 0 took its events (a finger may be down already).
  Input::Snapshot input;

  bool operator==(const Start&) const = default;
};

// The result the recording claims.
struct Result {
  std::int32_t score = 0;
  std::int32_t level = 0;
  double seconds = 0.0;  // game seconds from the first frame to the end

  bool operator==(const Result&) const = default;
};

struct Replay {
  Start start;
  Result claimed;
  std::vector<Frame> frames;

  bool operator==(const Replay&) const = default;
};

}  // namespace qh::replay
