/*
 * Collects outside input frame by frame into a replay. The first Begin installs observers that
 * stay in place: one opens each frame in State::current, the others pass touches and keys,
 * scripted input and ad events to Note. While recording, the same frames and events also go into
 * the replay, which Finish hands out and Stop drops.
 */
#include "engine/replay/recorder.h"

#include "engine/ads/house_network.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/platform/frame_loop.h"
#include "engine/ui/ui_system.h"

namespace qh::replay::Recorder {
namespace {

struct State {
  bool installed = false;
  bool recording = false;
  Frame current;  // the frame under way, whether or not it is recorded
  double timeBefore = 0.0, unscaledBefore = 0.0;
  int frameBefore = 0;
  Input::Snapshot inputBefore;
  Replay replay;
};

State& St() {
  static State s;
  return s;
}

// While recording, the frame list is never empty, because Begin pushes a frame before it sets the
// flag, so back() is valid. The replay takes its copy first, as the move then empties e.
void Note(Event e) {
  State& s = St();
  if (s.recording) s.replay.frames.back().events.push_back(e);
  s.current.events.push_back(std::move(e));
}

void Install() {
  State& s = St();
  if (s.installed) return;
  s.installed = true;
  FrameLoop::SetFrameObserver([](double dt, bool paused) {
    State& st = St();
    // Kept in case Begin comes later in this frame, when it needs the clock and input from before
    // the frame's events.
    st.timeBefore = Time::timeAsDouble();
    st.unscaledBefore = Time::unscaledTime();
    st.frameBefore = Time::frameCount();
    st.inputBefore = Input::Save();
    st.current.dt = dt;
    st.current.paused = paused;
    st.current.events.clear();
    if (st.recording) st.replay.frames.push_back(Frame{dt, paused, {}});
  });
  Input::SetTakeObserver([](const InputEvent& in) {
    Event e;
    e.kind = static_cast<Event::Kind>(in.kind);
    e.finger = static_cast<std::uint8_t>(in.finger);
    e.position = in.position;
    e.key = static_cast<std::uint8_t>(in.key);
    Note(std::move(e));
  });
  UISystem::SetScriptObserver([](bool press, std::string_view text) {
    Event e;
    e.kind = press ? Event::Kind::Press : Event::Kind::Type;
    e.text = std::string(text);
    // Decides whether the player feeds this event with the frame's input or holds it for EndFrame.
    e.afterPlay = FrameLoop::PlayDone();
    Note(std::move(e));
  });
  ads::HouseAds::SetHandOverObserver([](const ads::HouseAds::HandedOver& h) {
    Event e;
    e.kind = Event::Kind::Ad;
    e.adFormat = static_cast<std::uint8_t>(h.format);
    e.adEvent = h.event;
    e.adDelivered = h.delivered;
    e.adResumes = h.resumes;
    Note(std::move(e));
  });
}

}  // namespace

// Overwrites the caller's clock, frame number, input and restart fields; scene, seed, settings and
// the rest stay as given. A recording under way is discarded.
void Begin(Start start, bool sceneStart) {
  Install();
  State& s = St();
  // The frame so far: its delta, pause and the events fed before this moment.
  Frame now = s.current;
  start.time = s.timeBefore;
  start.unscaledTime = s.unscaledBefore;
  start.frame = s.frameBefore;
  start.input = s.inputBefore;
  start.restart = sceneStart ? Start::Restart::None
                  : FrameLoop::PlayDone() ? Start::Restart::AfterPlay
                                          : Start::Restart::InInput;
  // Counted before the frame is moved away below: with 3 events noted so far, the player restarts
  // after feeding its first 3.
  start.restartAfterEvents = start.restart == Start::Restart::InInput ? static_cast<std::uint32_t>(now.events.size()) : 0;
  s.replay = Replay{};
  s.replay.frames.push_back(std::move(now));
  s.replay.start = std::move(start);
  s.recording = true;
}

bool Recording() { return St().recording; }

Replay Finish(const Result& claimed) {
  State& s = St();
  // Must be off once the replay is moved out, or Note would call back() on an empty list.
  s.recording = false;
  Replay out = std::move(s.replay);
  out.claimed = claimed;
  s.replay = Replay{};
  return out;
}

void Stop() {
  St().recording = false;
  St().replay = Replay{};
}

}  // namespace qh::replay::Recorder
