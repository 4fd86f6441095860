// What the desk pictures cost: each one at the sizes a 540x960 and a 1080x1920 window make
// (scale 1 and 2), the first desk made before a window's first frame (rows spread over a
// few threads), and the share a frame of the level change bakes ahead.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "content/desk_baker.h"
#include "content/gen/desk.h"
#include "content/gen/desk_bake.h"

namespace qh::gen {
namespace {

// One desk on one thread: args index, scale, toy (0/1).
void BM_DeskPicture(benchmark::State& state) {
  const int index = static_cast<int>(state.range(0)), size = DeskTextureSize(static_cast<float>(state.range(1)));
  const bool toy = state.range(2) != 0;
  for (auto _ : state) {
    DeskBake bake(index, toy, size);
    bake.Step(size);
    benchmark::DoNotOptimize(bake.Take());
  }
  state.SetLabel(std::string(DeskTextureName(index)) + (toy ? " (child)" : "") + ", " + std::to_string(size) + " px");
}
BENCHMARK(BM_DeskPicture)->ArgsProduct({benchmark::CreateDenseRange(0, 19, 1), {1}, {0}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeskPicture)->ArgsProduct({{0, 8, 14, 17}, {2}, {0, 1}})->Unit(benchmark::kMillisecond);

// The first desk as a window makes it before its first frame: arg scale.
void BM_FirstDesk(benchmark::State& state) {
  const int size = DeskTextureSize(static_cast<float>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(MakeDeskLook(0, false, size));
  state.SetLabel(std::to_string(size) + " px");
}
BENCHMARK(BM_FirstDesk)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// One frame's share of a bake ahead at 60 frames a second, from the start of the 1.8 s
// change, for the dearest desk (granite): arg scale.
void BM_BakeAheadFrame(benchmark::State& state) {
  const int size = DeskTextureSize(static_cast<float>(state.range(0)));
  const int rows = DeskBaker::RowsThisFrame(size, 1.8f, 1.0f / 60.0f);
  std::optional<DeskBake> bake;
  for (auto _ : state) {
    if (!bake || bake->done()) {
      state.PauseTiming();
      bake.emplace(8, false, size);
      state.ResumeTiming();
    }
    bake->Step(rows);
  }
  state.SetLabel(std::to_string(rows) + " rows of " + std::to_string(size));
}
BENCHMARK(BM_BakeAheadFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qh::gen
