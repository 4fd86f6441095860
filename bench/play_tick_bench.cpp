// The play scene's frame, logic only (headless): the game controller's tick, and a whole
// frame of "02_AdultMode" with hand, knife, money stack and the leaderboard fetch that
// repeats every 2 s against the real service on 127.0.0.1 — idle, and with a finger held
// so the hand reaches, grabs and gets struck at (a streak: the costly frames).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "content/content.h"
#include "engine/core/application.h"
#include "engine/core/main_thread.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/core/world.h"
#include "engine/net/http.h"
#include "engine/net/network.h"
#include "engine/platform/frame_loop.h"
#include "engine/platform/headless/headless_platform.h"
#include "engine/prefs/player_prefs.h"
#include "game/game_manager.h"
#include "leaderboard/leader_board_manager.h"
#include "levels/level_from_json.h"
#include "services/leaderboard/seed.h"
#include "services/leaderboard/server.h"

namespace {

// A temp folder with the settings store, a seeded service and a loaded play scene.
struct PlayBench {
  std::filesystem::path dir;
  std::unique_ptr<qh::lb::Service> service;
  qh::HeadlessPlatform platform{1.0 / 60.0};

  PlayBench() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "qh-playbench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    dir = tmpl;
    qh::World::Get().Reset();
    qh::Time::Reset();
    qh::Random::SeedAll(1);
    // Frames do not wait for replies: a fetch lands whenever the service answers.
    qh::MainThread::SetDeterministic(false);
    qh::Application::SetPersistentDataPath(dir);
    qh::Application::SetStreamingAssetsPath(std::filesystem::path(QH_SOURCE_DIR) / "content" / "data");
    qh::PlayerPrefs::Open(dir / "settings.sqlite");
    qh::Network::SetOverride(true);
    qh::lb::ServiceConfig config;
    config.data_dir = dir / "board";
    std::filesystem::create_directories(config.data_dir);
    config.log = [](std::string_view) {};
    service = std::make_unique<qh::lb::Service>(config);
    std::string error;
    if (!service->Start(&error)) std::abort();
    qh::lb::SeedDemoPlayers(*service);
    LeaderBoardManager::url = "http://127.0.0.1:" + std::to_string(service->port()) + "/lb/";
    LevelFromJson::gameDataList.clear();
    qh::content::RegisterContent();
    qh::SceneManager::LoadSceneNow("02_AdultMode");
    qh::FrameLoop::RunFrame(platform);
  }
  ~PlayBench() {
    qh::World::Get().Reset();
    qh::Http::Shutdown();
    service->Stop();
    qh::PlayerPrefs::Close();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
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
