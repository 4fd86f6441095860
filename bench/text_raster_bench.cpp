// The desktop text raster on players' names: measuring and drawing a name in the game's
// own face against one that needs fallback faces (an emoji, Hebrew, a mix), and the one-off
// cost of the first character the game's face lacks (fontconfig's set of fonts, a face).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/render/gl/text_raster.h"

namespace {

const char* const kNames[] = {
    "Anabel",                             // the game's face alone
    "\xE9\x92\xB1\xE5\xA4\x9A\xE5\xA4\x9A",  // 钱多多, the game's face alone
    "Ana\xF0\x9F\x98\x80",                // Ana😀: the colour emoji face, scaled
    "\xD7\xA9\xD7\xA8\xD7\x94",           // שרה: a fallback face, right to left
    "\xE7\x8E\x8B\xF0\x9F\x91\x91 Max",   // 王👑 Max
};
const char* const kLabels[] = {"latin", "chinese", "emoji", "hebrew", "mixed"};

qh::gl::TextRaster& Raster() {
  static const auto raster = qh::gl::CreateTextRaster();
  return *raster;
}

void BM_MeasureName(benchmark::State& state) {
  const std::string name = kNames[state.range(0)];
  state.SetLabel(kLabels[state.range(0)]);
  qh::gl::TextRaster& r = Raster();
  r.Measure(name, 32, true, false);  // faces found and opened outside the loop
  for (auto _ : state) benchmark::DoNotOptimize(r.Measure(name, 32, true, false));
}
BENCHMARK(BM_MeasureName)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

void BM_RenderName(benchmark::State& state) {
  const std::string name = kNames[state.range(0)];
  state.SetLabel(kLabels[state.range(0)]);
  qh::gl::TextRaster& r = Raster();
  qh::gl::TextBitmap bmp;
  r.Render(name, 32, true, false, bmp);
  for (auto _ : state) {
    r.Render(name, 32, true, false, bmp);
    benchmark::DoNotOptimize(bmp.rgba.data());
  }
}
BENCHMARK(BM_RenderName)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

// Two labels of different sizes laid out in turn: each call sizes the face again.
void BM_MeasureAtTwoSizes(benchmark::State& state) {
  qh::gl::TextRaster& r = Raster();
  r.Measure("Level 12", 28, true, false);
  for (auto _ : state) {
    benchmark::DoNotOptimize(r.Measure("Level 12", 28, true, false));
    benchmark::DoNotOptimize(r.Measure("$ 1,250", 40, true, false));
  }
}
BENCHMARK(BM_MeasureAtTwoSizes)->Unit(benchmark::kMicrosecond);

// A fresh raster and its first emoji: fontconfig's configuration, the sort and the face.
void BM_FirstEmoji(benchmark::State& state) {
  for (auto _ : state) {
    auto r = qh::gl::CreateTextRaster();
    benchmark::DoNotOptimize(r->Measure("\xF0\x9F\x98\x80", 32, false, false));
  }
}
BENCHMARK(BM_FirstEmoji)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
