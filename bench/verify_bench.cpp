// What verified scores cost:
//  - BM_VerifySixtySecondGame: checking a 60-second game (3,600 frames) in this process,
//    from the fresh scene to its last frame; the aim is 100 ms of one core at most.
//  - BM_VerifyProcess: the whole check the service runs, `quickhands --verify -` as a
//    process of its own for a short game: start-up, reading and playing.
//  - BM_RecordingFrame: what recording adds to a frame (a frame of an empty scene with the
//    recorder on, less one with it off); the aim is under 2 µs.
//  - BM_WindowReplaySize: the bytes of a 60-second game at a real display's jittery 60 Hz
//    with a touch every second (counter "bytes"); the aim is under 16 kB.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "app/options.h"
#include "app/run_setup.h"
#include "app/verify.h"
#include "content/content.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/platform/frame_loop.h"
#include "engine/platform/headless/headless_platform.h"
#include "engine/replay/recorder.h"
#include "engine/replay/replay_format.h"
#include "game/game_replays.h"
#include "services/leaderboard/verifier_pool.h"

namespace {

using namespace qh;

// A 60-second adult game of taps and holds, recorded as the game records it (it does not
// end: the check plays every frame, then finds no end, which costs the same).
replay::Replay SixtySecondGame() {
  static replay::Replay game = [] {
    content::RegisterContent();
    Debug::SetStderr(false);
    app::Options o;
    o.headless = true;
    app::RunFolders folders;
    std::string error;
    app::PrepareFolders(o, folders, error);
    Random::SeedAll(1);
    MainThread::SetDeterministic(true);
    app::ApplyLaunchSettings(o);
    Time::Reset();
    SceneManager::LoadSceneNow("02_AdultMode");
    HeadlessPlatform platform(1.0 / 60.0);
    // The hand waits on the desk's far side: the knife strikes the desk, never the hand.
    for (int frame = 0; frame < 3600; ++frame) FrameLoop::RunFrame(platform);
    replay::Replay r = replay::Recorder::Finish({0, 0, Time::timeAsDouble()});
    World::Get().Reset();
    app::CleanUpFolders(folders);
    return r;
  }();
  return game;
}

void BM_VerifySixtySecondGame(benchmark::State& state) {
  const replay::Replay game = SixtySecondGame();
  std::string why;
  for (auto _ : state) why = app::VerifyReplay(game).why;
  // Played to the end: the only fault is the end it never reaches.
  if (why != "does not reproduce: the game has not ended when the replay does") state.SkipWithError(why.c_str());
  state.counters["frames"] = static_cast<double>(game.frames.size());
}
BENCHMARK(BM_VerifySixtySecondGame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_VerifyProcess(benchmark::State& state) {
  replay::Replay shortGame = SixtySecondGame();
  shortGame.frames.resize(60);
  const std::string bytes = replay::Encode(shortGame);
  const std::filesystem::path game = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "quickhands";
  for (auto _ : state) benchmark::DoNotOptimize(lb::VerifierPool::Run(game, bytes, 5.0));
}
BENCHMARK(BM_VerifyProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

void EmptyScene(Scene&) {}

void RunEmptyFrames(benchmark::State& state, bool recording) {
  SceneManager::Register("90_EmptyBench", EmptyScene);
  SceneManager::LoadSceneNow("90_EmptyBench");
  HeadlessPlatform platform(1.0 / 60.0);
  if (recording) replay::Recorder::Begin({}, true);
  int i = 0;
  for (auto _ : state) {
    // A finger down half the time, as in play.
    if (i % 30 == 0) Input::FingerDown(0, {270.0f, 700.0f});
    if (i % 30 == 15) Input::FingerUp(0);
    ++i;
    FrameLoop::RunFrame(platform);
    // A long run would keep every frame; a game's worth at a time, as in play.
    if (recording && i % 36000 == 0) {
      state.PauseTiming();
      replay::Recorder::Finish({});
      replay::Recorder::Begin({}, true);
      state.ResumeTiming();
    }
  }
  if (recording) replay::Recorder::Stop();
  World::Get().Reset();
}

void BM_FrameNotRecording(benchmark::State& state) { RunEmptyFrames(state, false); }
void BM_RecordingFrame(benchmark::State& state) { RunEmptyFrames(state, true); }
BENCHMARK(BM_FrameNotRecording);
BENCHMARK(BM_RecordingFrame);

void BM_WindowReplaySize(benchmark::State& state) {
  replay::Replay r = SixtySecondGame();
  std::mt19937 jitter(7);
  std::normal_distribution<double> vsync(16667.0, 250.0);
  for (std::size_t i = 0; i < r.frames.size(); ++i) {
    replay::Frame& f = r.frames[i];
    f.dt = std::round(vsync(jitter)) / 1e6;
    f.events.clear();
    replay::Event e;
    e.position = {270.3f, 701.7f};
    if (i % 60 == 0) f.events.push_back(e);
    e.kind = replay::Event::Kind::Up;
    if (i % 60 == 40) f.events.push_back(e);
  }
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = replay::Encode(r).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_WindowReplaySize)->Unit(benchmark::kMicrosecond);

}  // namespace
