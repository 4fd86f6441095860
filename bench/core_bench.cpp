// Frame-loop costs: a scene of 1,000 behaviours, and 10,000 routines waiting random times.
#include <benchmark/benchmark.h>

#include "engine/core/behaviour.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/platform/frame_loop.h"
#include "engine/platform/headless/headless_platform.h"

namespace {

// Times whole frames run by FrameLoop on a headless platform, under two loads: many behaviours
// that each do a tiny Update, and one host with many sleeping routines. Both benchmarks reset the
// world and clock before building their scene, and reset the world again afterwards.
class Spinner final : public qh::Behaviour {
  QH_TYPE(Spinner)
 public:
  float angle = 0.0f;
  void Update() override {
    angle += qh::Time::deltaTime();
    transform().localPosition.x = angle;
  }
};

class Sleeper final : public qh::Behaviour {
  QH_TYPE(Sleeper)
 public:
  // Never finishes: each wait is followed by another of the same length, so the number of waiting
  // routines stays constant for the whole run.
  static qh::Routine Nap(float seconds) {
    while (true) co_await qh::Wait(seconds);
  }
};

void BM_FrameOf1000Behaviours(benchmark::State& state) {
  qh::World::Get().Reset();
  qh::Time::Reset();
  for (int i = 0; i < 1000; ++i) qh::CreateGameObject("o" + std::to_string(i))->AddComponent<Spinner>();
  qh::HeadlessPlatform platform(1.0 / 60);
  // Runs one frame untimed, so first-frame work of the new objects isn't counted.
  qh::FrameLoop::RunFrame(platform);
  for (auto _ : state) qh::FrameLoop::RunFrame(platform);
  qh::World::Get().Reset();
}
BENCHMARK(BM_FrameOf1000Behaviours)->Unit(benchmark::kMicrosecond);

void BM_FrameWith10000WaitingRoutines(benchmark::State& state) {
  qh::World::Get().Reset();
  qh::Time::Reset();
  // Must come before the waits are drawn, so that each run gets the same ones.
  qh::Random::SeedAll(1);
  auto* host = qh::CreateGameObject("host")->AddComponent<Sleeper>();
  // At 60 frames a second these waits span about 6 to 180 frames, which spreads the wake-ups out.
  for (int i = 0; i < 10000; ++i) host->StartCoroutine(Sleeper::Nap(qh::Random::Range(0.1f, 3.0f)));
  qh::HeadlessPlatform platform(1.0 / 60);
  for (auto _ : state) qh::FrameLoop::RunFrame(platform);
  qh::World::Get().Reset();
}
BENCHMARK(BM_FrameWith10000WaitingRoutines)->Unit(benchmark::kMicrosecond);

}  // namespace
