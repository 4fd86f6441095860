// The ads layer's cost: a frame of an empty scene with the network idle and with the
// rewarded video on screen (headless, logic and layout only), a whole load-show-close
// round trip through the worker, and drawing the house ads' art, which the first show pays.
#include <benchmark/benchmark.h>

#include <memory>

#include "content/ads/house_ads.h"
#include "content/gen/banknote.h"
#include "content/gen/hands.h"
#include "content/gen/knives.h"
#include "engine/ads/ad_objects.h"
#include "engine/ads/house_network.h"
#include "engine/core/main_thread.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/platform/frame_loop.h"
#include "engine/platform/headless/headless_platform.h"
#include "engine/ui/ui_system.h"

namespace {

using namespace qh;

struct AdsBench {
  HeadlessPlatform platform{1.0 / 60.0};
  explicit AdsBench(double videoLength = 1e9) {
    World::Get().Reset();
    Time::Reset();
    MainThread::SetDeterministic(true);
    content::RegisterHouseAdCreatives();
    ads::HouseConfig c;
    c.mode = ads::FillMode::Fill;
    c.loadDelay = 0.0;
    c.videoLength = videoLength;
    ads::HouseAds::Configure(c);
    FrameLoop::RunFrame(platform);
  }
  ~AdsBench() {
    ads::HouseAds::Reset();
    World::Get().Reset();
  }
  void Frame() { FrameLoop::RunFrame(platform); }
};

void BM_FrameNetworkIdle(benchmark::State& state) {
  AdsBench bench;
  for (auto _ : state) bench.Frame();
}
BENCHMARK(BM_FrameNetworkIdle);

void BM_FrameUnderRewardedVideo(benchmark::State& state) {
  AdsBench bench;
  ads::RewardedAd ad("house-rewarded");
  ad.LoadAd(ads::AdRequest::Default());
  bench.Frame();
  ad.Show();
  bench.Frame();
  if (!ads::HouseAds::FullScreenShowing()) state.SkipWithError("the video did not show");
  for (auto _ : state) bench.Frame();
}
BENCHMARK(BM_FrameUnderRewardedVideo);

// Load, answer, show, close and the closed event: four hand-overs to the worker and back.
void BM_LoadShowCloseRoundTrip(benchmark::State& state) {
  AdsBench bench;
  for (auto _ : state) {
    ads::RewardedAd ad("house-rewarded");
    ad.LoadAd(ads::AdRequest::Default());
    bench.Frame();
    ad.Show();
    bench.Frame();
    UISystem::Press("AdCloseBtn", nullptr);
    bench.Frame();
  }
}
BENCHMARK(BM_LoadShowCloseRoundTrip);

void BM_HouseAdArt(benchmark::State& state) {
  for (auto _ : state) {
    // At the sizes a 540x960 frame shows them.
    benchmark::DoNotOptimize(gen::RenderHandIcon("Hand01_Base", 260));
    benchmark::DoNotOptimize(gen::RenderKnifePreview(gen::MakeKnife(0), 380, 148));
    benchmark::DoNotOptimize(gen::RenderKnifePreview(gen::MakeBoss(2), 460, 274));
    benchmark::DoNotOptimize(gen::MakeBanknoteTexture(150));
  }
}
BENCHMARK(BM_HouseAdArt)->Unit(benchmark::kMillisecond);

}  // namespace
