// The play scene's frame, logic only (headless): the game controller's tick, and a whole
// frame of "02_AdultMode" with hand, knife, money stack and the leaderboard fetch that
// repeats every 2 s against the real service on 127.0.0.1 — idle, and with a finger held
// so the hand reaches, grabs and gets struck at (a streak: the costly frames).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/game_world.h"
#include "content/content.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/platform/frame_loop.h"
#include "game/game_manager.h"
#include "leaderboard/leader_board_manager.h"
#include "levels/level_from_json.h"

namespace {

// A loaded play scene over the seeded service.
struct PlayBench : qh::bench::GameWorld {
  // Frames do not wait for replies: a fetch lands whenever the service answers.
  PlayBench() : GameWorld(false) {
    qh::Random::SeedAll(1);
    LevelFromJson::gameDataList.clear();
    qh::SceneManager::LoadSceneNow("02_AdultMode");
    qh::FrameLoop::RunFrame(platform);
  }
  GameManager& gm() { return *GameManager::_instance; }
  // A cut ends a game now and then; start the next one so every frame is one of play.
  void KeepPlaying() {
    if (!gm().gameState && !gm().DeskAnimator->GetCurrentAnimatorStateInfo(0).IsName("NextLevel")) gm().ReStart();
  }
};

void BM_GameManagerTick(benchmark::State& state) {
  PlayBench bench;
  GameManager& gm = bench.gm();
  for (auto _ : state) gm.Update();
}
BENCHMARK(BM_GameManagerTick);

void BM_PlaySceneFrame(benchmark::State& state) {
  const bool held = state.range(0) != 0;
  PlayBench bench;
  qh::Input::Reset();
  if (held) qh::Input::FingerDown(0, {270.0f, 700.0f});
  std::size_t fetched = 0;
  UserDataList* last = GameManager::_userDatasList.get();
  for (auto _ : state) {
    qh::FrameLoop::RunFrame(bench.platform);
    if (GameManager::_userDatasList.get() != last) {
      last = GameManager::_userDatasList.get();
      ++fetched;
    }
    state.PauseTiming();
    const bool restarted = !bench.gm().gameState;
    bench.KeepPlaying();
    // A new game wants a new touch: lift and press again.
    if (held && restarted && bench.gm().gameState) {
      qh::Input::FingerUp(0);
      qh::FrameLoop::RunFrame(bench.platform);
      qh::Input::FingerDown(0, {270.0f, 700.0f});
    }
    state.ResumeTiming();
  }
  qh::Input::Reset();
  state.counters["fetches"] = static_cast<double>(fetched);
  state.counters["gameSeconds"] = qh::Time::timeAsDouble();
}
BENCHMARK(BM_PlaySceneFrame)->ArgName("fingerHeld")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
