// The start scene, logic only (headless): building "01_Start" and its first frame, a frame
// with the ranking open and its 40 rows laid out, a delivery of the 40-player board into
// rows, and drawing the ten shop pictures the first time.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/game_world.h"
#include "content/content.h"
#include "content/gen/hands.h"
#include "engine/core/scene.h"
#include "engine/platform/frame_loop.h"
#include "engine/ui/ui_system.h"
#include "leaderboard/leader_board_manager.h"
#include "leaderboard/leader_board_view.h"
#include "menu/start_script.h"

namespace {

// The start scene over the seeded service.
struct StartBench : qh::bench::GameWorld {
  StartBench() : GameWorld(true) {}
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
