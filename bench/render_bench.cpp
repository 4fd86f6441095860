// The full frame of the play scene "02_AdultMode" through the real window, renderer and
// interface at 540x960: game logic, the 3D pass and the interface, idle and with a finger
// held so the hand reaches, grabs and the "+N" labels rise (a streak: the costly frames).
// On a machine without a GPU this is Mesa's software renderer (llvmpipe under Xvfb);
// bench/engine_aims.sh runs it at LP_NUM_THREADS=2 and at all cores. Without a display
// the benchmark reports an error and measures nothing. CPU time is the whole process's,
// the rasteriser's threads included: a steadier figure than the wall clock on a busy machine.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "bench/game_world.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/platform/frame_loop.h"
#include "engine/platform/sdl/window_platform.h"
#include "game/game_manager.h"
#include "levels/level_from_json.h"

namespace {
using namespace qh;

void BM_PlaySceneFrame(benchmark::State& state) {
  const bool held = state.range(0) != 0;
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    state.SkipWithError("no display (DISPLAY is not set): nothing measured");
    return;
  }
  bench::GameWorld world(false);
  WindowConfig c;
  c.vsync = false;
  c.maxFps = 0.0;
  c.fixedStep = 1.0 / 60.0;
  c.audio = false;
  std::string error;
  auto platform = CreateWindowPlatform(c, &error);
  if (!platform) {
    state.SkipWithError(("no window: " + error).c_str());
    return;
  }
  Random::SeedAll(1);
  LevelFromJson::gameDataList.clear();
  SceneManager::LoadSceneNow("02_AdultMode");
  Input::Reset();
  // Past the first hint, textures and text made, the shaders compiled.
  for (int i = 0; i < 60; ++i) FrameLoop::RunFrame(*platform);
  GameManager& gm = *GameManager::_instance;
  auto press = [&] {
    if (held) Input::FingerDown(0, {270.0f, 700.0f});
  };
  press();
  for (auto _ : state) {
    FrameLoop::RunFrame(*platform);
    glFinish();  // count the drawing, not just its submission
    state.PauseTiming();
    // A cut ends a game now and then; start the next one so every frame is one of play,
    // and a new game wants a new touch.
    if (!gm.gameState && !gm.DeskAnimator->GetCurrentAnimatorStateInfo(0).IsName("NextLevel")) {
      gm.ReStart();
      if (held) {
        Input::FingerUp(0);
        FrameLoop::RunFrame(*platform);
        press();
      }
    }
    state.ResumeTiming();
  }
  const FrameStats s = dynamic_cast<WindowPlatform&>(*platform).renderStats();
  state.counters["drawCalls"] = s.drawCalls;
  state.counters["meshes"] = s.meshes;
  state.counters["uiQuads"] = s.uiQuads;
  Input::Reset();
  World::Get().Reset();
}
BENCHMARK(BM_PlaySceneFrame)->ArgName("fingerHeld")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace
