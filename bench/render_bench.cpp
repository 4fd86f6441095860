// The full frame of the play scene "02_AdultMode" through the real window, renderer and
// interface at 540x960: game logic, the 3D pass and the interface, idle and with a finger
// held so the hand reaches, grabs and the "+N" labels rise (a streak: the costly frames).
// On a machine without a GPU this is Mesa's software renderer (llvmpipe under Xvfb);
// bench/engine_aims.sh runs it at LP_NUM_THREADS=2 and at all cores. Without a display
// the benchmark reports an error and measures nothing. CPU time is the whole process's,
// the rasteriser's threads included: a steadier figure than the wall clock on a busy machine.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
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
#include "profile/prefs_keys.h"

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
  // A returning player already on the board: a game that places on this week's board goes
  // there silently, where a new player's name panel and confetti would cover the frames.
  PlayerPrefs::SetString(PrefsKeys::LocalUserName, "Bench");
  PlayerPrefs::SetInt(PrefsKeys::LocalUserScore, 1);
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
  // QH_RENDER_SHOT=DIR saves a few frames of the run first, the same frames on every
  // build (the clock steps by a fixed amount), to compare two builds pixel for pixel.
  if (const char* dir = std::getenv("QH_RENDER_SHOT"); dir && *dir) {
    for (int i = 1; i <= 90; ++i) {
      const bool shot = i % 15 == 0;
      if (shot) platform->KeepFrame();
      FrameLoop::RunFrame(*platform);
      if (!shot) continue;
      const std::string file = std::string(dir) + "/" + (held ? "held_" : "idle_") + std::to_string(i) + ".png";
      if (!platform->SaveScreenshot(file, &error)) {
        state.SkipWithError(("screenshot: " + error).c_str());
        return;
      }
    }
  }
  // Fragments that passed the depth test and were shaded, the frame's pixel work: on a
  // busy machine a steadier comparison than any clock.
  GLuint query = 0;
  glGenQueries(1, &query);
  double fragments = 0;
  for (auto _ : state) {
    glBeginQuery(GL_SAMPLES_PASSED, query);
    FrameLoop::RunFrame(*platform);
    glEndQuery(GL_SAMPLES_PASSED);
    glFinish();  // count the drawing, not just its submission
    state.PauseTiming();
    GLuint passed = 0;
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &passed);
    fragments += passed;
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
  glDeleteQueries(1, &query);
  const FrameStats s = dynamic_cast<WindowPlatform&>(*platform).renderStats();
  state.counters["drawCalls"] = s.drawCalls;
  state.counters["meshes"] = s.meshes;
  state.counters["shadows"] = s.shadows;
  state.counters["uiQuads"] = s.uiQuads;
  // Per pixel of the 540x960 frame.
  state.counters["overdraw"] = fragments / std::max<double>(1, static_cast<double>(state.iterations())) / (540.0 * 960.0);
  Input::Reset();
  World::Get().Reset();
}
BENCHMARK(BM_PlaySceneFrame)->ArgName("fingerHeld")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace
