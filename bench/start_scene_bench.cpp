// The start scene, logic only (headless): building "01_Start" and its first frame, a frame
// with the ranking open and its 40 rows laid out, a delivery of the 40-player board into
// rows, and drawing the ten shop pictures the first time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "content/content.h"
#include "content/gen/hands.h"
#include "engine/core/application.h"
#include "engine/core/main_thread.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/net/http.h"
#include "engine/net/network.h"
#include "engine/platform/frame_loop.h"
#include "engine/platform/headless/headless_platform.h"
#include "engine/prefs/player_prefs.h"
#include "engine/ui/ui_system.h"
#include "leaderboard/leader_board_manager.h"
#include "leaderboard/leader_board_view.h"
#include "menu/start_script.h"
#include "services/leaderboard/seed.h"
#include "services/leaderboard/server.h"

namespace {

// A temp folder with the settings store and a service seeded with the 40 made-up players.
struct StartBench {
  std::filesystem::path dir;
  std::unique_ptr<qh::lb::Service> service;
  qh::HeadlessPlatform platform{1.0 / 60.0};

  StartBench() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "qh-startbench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    dir = tmpl;
    qh::World::Get().Reset();
    qh::Time::Reset();
    qh::MainThread::SetDeterministic(true);
    qh::Application::SetPersistentDataPath(dir);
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
    qh::content::RegisterContent();
  }
  ~StartBench() {
    qh::World::Get().Reset();
    qh::Http::Shutdown();
    service->Stop();
    qh::PlayerPrefs::Close();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  void Load() {
    qh::SceneManager::LoadSceneNow("01_Start");
    qh::UISystem::Reset();
    qh::FrameLoop::RunFrame(platform);
  }
  // Opens the ranking and runs frames until the board is shown.
  LeaderBoardView& OpenRanking() {
    Load();
    std::string error;
    qh::UISystem::Press("RankingBtn", &error);
    auto* view = qh::Find("LeaderBoardView")->GetComponent<LeaderBoardView>();
    for (int i = 0; i < 600 && !(view->loaded() && !view->loading()); ++i) qh::FrameLoop::RunFrame(platform);
    return *view;
  }
};

void BM_StartSceneLoad(benchmark::State& state) {
  StartBench bench;
  bench.Load();  // the pictures and flags are made once per run
  for (auto _ : state) bench.Load();
}
BENCHMARK(BM_StartSceneLoad)->Unit(benchmark::kMillisecond);

void BM_StartFrameWithRanking(benchmark::State& state) {
  StartBench bench;
  LeaderBoardView& view = bench.OpenRanking();
  state.counters["rows"] = static_cast<double>(view.rows().size());
  for (auto _ : state) qh::FrameLoop::RunFrame(bench.platform);
}
BENCHMARK(BM_StartFrameWithRanking)->Unit(benchmark::kMicrosecond);

void BM_RankingDelivery(benchmark::State& state) {
  StartBench bench;
  LeaderBoardView& view = bench.OpenRanking();
  UserDataListPtr board = LeaderBoardManager::userDatasList;
  for (auto _ : state) {
    auto copy = std::make_shared<UserDataList>(*board);
    view.GetHighScoreCallBack(copy);
    qh::FrameLoop::RunFrame(bench.platform);  // lays the rows out, then destroys none
    state.PauseTiming();
    for (const auto& row : view.rows())
      if (row) qh::Destroy(row.get());
    qh::FrameLoop::RunFrame(bench.platform);
    state.ResumeTiming();
  }
  state.counters["rows"] = static_cast<double>(board->size());
}
BENCHMARK(BM_RankingDelivery)->Unit(benchmark::kMicrosecond);

void BM_ShopPictures(benchmark::State& state) {
  for (auto _ : state)
    for (const auto& name : qh::gen::HandNames()) benchmark::DoNotOptimize(qh::gen::RenderHandIcon(name, 180));
}
BENCHMARK(BM_ShopPictures)->Unit(benchmark::kMillisecond);

}  // namespace
