// What the content generators cost. "StartUp" is everything the game builds before its
// first frame in a window (one hand, the first knife, the desk and the picture it shows,
// the banknote, the effects and every sound); the rest is built lazily when first shown.
// The desk pictures' own figures are in desk_bench.cpp.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "content/gen/banknote.h"
#include "content/gen/desk.h"
#include "content/gen/desk_bake.h"
#include "content/gen/effects.h"
#include "content/gen/flags.h"
#include "content/gen/hands.h"
#include "content/gen/knives.h"
#include "content/gen/music.h"
#include "content/gen/sounds.h"

namespace qh::gen {
namespace {

void BuildStartUp() {
  benchmark::DoNotOptimize(MakeHand("Hand01"));
  benchmark::DoNotOptimize(MakeKnife(0));
  benchmark::DoNotOptimize(MakeDesk());
  benchmark::DoNotOptimize(MakeDeskLook(0, false, DeskTextureSize(1.0f)));
  benchmark::DoNotOptimize(MakeBanknote());
  benchmark::DoNotOptimize(MakeBanknoteTexture(256));
  benchmark::DoNotOptimize(MakeSoftDisk(64));
  benchmark::DoNotOptimize(MakeSparkMesh());
  benchmark::DoNotOptimize(MakeSparkTexture(64));
  benchmark::DoNotOptimize(MakeBloodDrop());
  benchmark::DoNotOptimize(MakeBloodPool());
  benchmark::DoNotOptimize(MakeBloodPoolTexture(128));
  benchmark::DoNotOptimize(MakeConfettiQuad());
  for (const SoundKind& kind : SoundKinds()) benchmark::DoNotOptimize(kind.Make());
}

void StartUp(benchmark::State& state) {
  for (auto _ : state) BuildStartUp();
}
BENCHMARK(StartUp)->Unit(benchmark::kMillisecond);

void Hand(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(MakeHand("Hand06"));
}
BENCHMARK(Hand)->Unit(benchmark::kMicrosecond);

void HandIcon128(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(RenderHandIcon("Hand01", 128));
}
BENCHMARK(HandIcon128)->Unit(benchmark::kMillisecond);

void KnifeOrBoss(benchmark::State& state) {
  const bool boss = state.range(0) != 0;
  for (auto _ : state)
    for (int i = 0; i < (boss ? BossCount() : KnifeCount()); ++i)
      benchmark::DoNotOptimize(boss ? MakeBoss(i) : MakeKnife(i));
  state.SetLabel(boss ? "all bosses" : "all knives");
}
BENCHMARK(KnifeOrBoss)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void Banknote(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(MakeBanknote());
    benchmark::DoNotOptimize(MakeBanknoteTexture(256));
  }
}
BENCHMARK(Banknote)->Unit(benchmark::kMillisecond);

void AllFlags96x64(benchmark::State& state) {
  for (auto _ : state)
    for (int i = 0; i < CountryCount(); ++i) benchmark::DoNotOptimize(MakeFlag(i));
}
BENCHMARK(AllFlags96x64)->Unit(benchmark::kMillisecond);

void RankingBackgrounds(benchmark::State& state) {
  for (auto _ : state)
    for (int place = 1; place <= 3; ++place) benchmark::DoNotOptimize(MakeRankingBackground(place, 512, 96));
}
BENCHMARK(RankingBackgrounds)->Unit(benchmark::kMillisecond);

void Sound(benchmark::State& state) {
  const SoundKind& kind = SoundKinds()[static_cast<size_t>(state.range(0))];
  for (auto _ : state) benchmark::DoNotOptimize(kind.Make());
  state.SetLabel(std::string(kind.name));
}
BENCHMARK(Sound)->DenseRange(0, static_cast<int>(SoundKinds().size()) - 1)->Unit(benchmark::kMillisecond);

// A music loop: composed on a worker while its scene starts, not before the first frame.
void Music(benchmark::State& state) {
  const MusicKind& kind = MusicKinds()[static_cast<size_t>(state.range(0))];
  for (auto _ : state) benchmark::DoNotOptimize(Compose(kind));
  state.SetLabel(std::string(kind.name));
}
BENCHMARK(Music)->DenseRange(0, static_cast<int>(MusicKinds().size()) - 1)->Unit(benchmark::kMillisecond);

// The longest single part of a loop: what one frame of a page without threads pays at
// least while the loop is composed there a part at a time.
void MusicLongestPart(benchmark::State& state) {
  const MusicKind& kind = MusicKinds()[static_cast<size_t>(state.range(0))];
  double longest = 0.0;
  for (auto _ : state) {
    Composition c(kind);
    bool done = false;
    while (!done) {
      const auto t0 = std::chrono::steady_clock::now();
      done = c.Step(std::chrono::steady_clock::duration::zero());
      longest = std::max(longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    benchmark::DoNotOptimize(c.Take());
  }
  state.counters["longest_part_ms"] = longest;
  state.SetLabel(std::string(kind.name));
}
BENCHMARK(MusicLongestPart)->DenseRange(0, static_cast<int>(MusicKinds().size()) - 1)->Unit(benchmark::kMillisecond);

// Everything the game can ever ask for, built at once.
void Everything(benchmark::State& state) {
  for (auto _ : state) {
    BuildStartUp();
    for (const auto& n : HandNames()) {
      benchmark::DoNotOptimize(MakeHand(n));
      benchmark::DoNotOptimize(RenderHandIcon(n, 128));
    }
    for (bool child : {false, true}) {
      for (int i = 0; i < KnifeCount(); ++i) benchmark::DoNotOptimize(MakeKnife(i, child));
      for (int i = 0; i < BossCount(); ++i) benchmark::DoNotOptimize(MakeBoss(i, child));
    }
    for (int i = 0; i < DeskTextureCount(); ++i) benchmark::DoNotOptimize(MakeDeskLook(i, false, DeskTextureSize(1.0f)));
    for (int i = 0; i < CountryCount(); ++i) benchmark::DoNotOptimize(MakeFlag(i));
    for (int place = 1; place <= 3; ++place) benchmark::DoNotOptimize(MakeRankingBackground(place, 512, 96));
  }
}
BENCHMARK(Everything)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qh::gen
