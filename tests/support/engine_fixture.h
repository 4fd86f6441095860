#pragma once
// A clean world, a headless frame stepper and a log recorder for engine and game tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/physics_system.h"
#include "engine/ui/ui_system.h"
#include "engine/platform/frame_loop.h"
#include "engine/platform/headless/headless_platform.h"

namespace qh::test {

class EngineTest : public ::testing::Test {
 protected:
  explicit EngineTest(double dt = 1.0 / 60.0) : platform_(dt) {}

  void SetUp() override {
    ResetEngine();
    Time::Reset();
    Input::Reset();
    Random::SeedAll(1);
    MainThread::SetDeterministic(true);
    FrameLoop::SetInputHook(nullptr);
    FrameLoop::SetEndOfFrameHook(nullptr);
    listener_ = Debug::AddListener([this](std::string_view line) { log_.emplace_back(line); });
  }
  void TearDown() override {
    ResetEngine();
    Debug::RemoveListener(listener_);
  }
  static void ResetEngine() {
    World::Get().Reset();
    Physics::Reset();
    UISystem::Reset();
  }

  void Frame(int count = 1) {
    for (int i = 0; i < count; ++i) FrameLoop::RunFrame(platform_);
  }
  // Runs frames until the run clock reaches t (inclusive); the same as game time unless
  // the scene was paused.
  void RunUntil(double t) {
    while (Time::frameCount() == 0 || Time::unscaledTime() + 1e-9 < t) Frame();
  }
  // Presses a control as a player would: once it can be pressed (a board shown by the
  // game first pops in, after a cut's beat). False, with error set, if it never can
  // within that much of the run clock (panels also pop in while the scene is paused).
  bool PressWhenShown(std::string_view name, std::string* error, double within = 2.0) {
    const double end = Time::unscaledTime() + within;
    while (!UISystem::Press(name, error)) {
      if (Time::unscaledTime() >= end) return false;
      Frame();
    }
    return true;
  }
  bool Logged(std::string_view line) const {
    for (auto& l : log_)
      if (l == line) return true;
    return false;
  }
  bool LoggedContaining(std::string_view part) const {
    for (auto& l : log_)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  int LogLinesWith(std::string_view part) const {
    int n = 0;
    for (auto& l : log_) n += l.find(part) != std::string::npos;
    return n;
  }

  HeadlessPlatform platform_;
  std::vector<std::string> log_;

 private:
  int listener_ = 0;
};

}  // namespace qh::test
