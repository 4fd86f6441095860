#include "engine/platform/frame_loop.h"

#include "engine/ads/house_network.h"
#include "engine/anim/animator_system.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/mixer.h"
#include "engine/core/invoke.h"
#include "engine/core/main_thread.h"
#include "engine/core/pause.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/physics_system.h"
#include "engine/platform/platform.h"
#include "engine/routine/routine.h"
#include "engine/ui/ui_system.h"

namespace qh::FrameLoop {
namespace {
std::function<void()> inputHook;
std::function<void()> endOfFrameHook;
std::function<void(double, bool)> frameObserver;
std::function<void()> afterPlayHook;
bool playDone = true;
}  // namespace

void SetInputHook(std::function<void()> hook) { inputHook = std::move(hook); }
void SetEndOfFrameHook(std::function<void()> hook) { endOfFrameHook = std::move(hook); }
void SetFrameObserver(std::function<void(double dt, bool paused)> observer) { frameObserver = std::move(observer); }
void SetAfterPlayHook(std::function<void()> hook) { afterPlayHook = std::move(hook); }
bool PlayDone() { return playDone; }

// The frame, in its one fixed order. Everything the game sees happen, happens here.
// A paused scene (engine/core/pause.h) skips steps 3 to 8: its behaviours, routines,
// calls, animators and collisions stand still, while input, worker hand-overs, the
// interface and drawing go on. The pause is read once, with the clock.
bool RunFrame(Platform& platform) {
  World& world = World::Get();

  // 1. The clock, read once: every behaviour of this frame sees the same time. A paused
  //    frame advances only the run clock.
  const bool paused = IsScenePaused();
  const double dt = platform.FrameDelta();
  if (frameObserver) frameObserver(dt, paused);
  playDone = false;
  Time::BeginFrame(dt, paused);

  // 2. Platform events and input: OS events, scripted input, then this frame's touch and
  //    key state; the ads network moves to the run clock (due loads go to its worker, the
  //    ad on screen counts down); replies from worker threads (HTTP, ads) land here, on
  //    the main thread.
  const bool keepRunning = platform.PollEvents();
  if (inputHook) inputHook();
  Input::BeginFrame();
  ads::HouseAds::BeginFrame(Time::unscaledTime());
  MainThread::Drain();

  if (!paused) {
    // 3. Start of behaviours that became ready since the last frame (not those created
    //    during this frame: they start on the next one).
    world.RunStarts();

    // 4. Collision-begin events detected at the end of the previous frame.
    Physics::DeliverPending();

    // 5. Update.
    world.RunUpdates();

    // 6. Timed routines, then delayed and repeating calls, that are due.
    Routines::Step();
    Invokes::Step();

    // 7. Animators: Play requests made above take effect now, so a state query in the
    //    same Update still saw the old state.
    Animators::StepAll(Time::deltaTime());

    // 8. Overlaps of the poses just computed; delivered at step 4 of the next frame.
    Physics::Detect();
  }
  playDone = true;
  if (afterPlayHook) afterPlayHook();

  // 9. Interface bookkeeping after Update (pointer presses, scroll spring-back, on the run
  //    clock so a pause panel still answers), then immediate-mode labels.
  UISystem::AfterUpdate(Time::unscaledDeltaTime());
  UISystem::BeginGUI();
  world.RunOnGUI();

  // 10. Sound: every source hands the mixer this frame's volumes and stops (an inactive
  //     object falls silent), and the mixer lets go of clips nobody holds. With no device
  //     (headless) there is nobody to tell. A device opened in the background joins here.
  Mixer::Poll();
  if (Mixer::isOpen()) {
    AudioSource::SyncAll();
    Mixer::Update();
  }

  // 11. Drawing: the 3D scene, the interface and this frame's labels.
  platform.Render();

  // 12. Deferred destroys: Refs to destroyed objects read as empty from here on.
  world.FlushDestroys();
  if (endOfFrameHook) endOfFrameHook();
  platform.Present();

  // 13. A scene load requested during the frame.
  SceneManager::ApplyPendingLoad();
  return keepRunning;
}

}  // namespace qh::FrameLoop
