#pragma once
// Play with a real window (off screen, no multisampling), for tests that look at what
// the renderer makes of a play scene.
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/platform/sdl/window_platform.h"
#include "play_fixture.h"

namespace qh::test {

class PlayWindowTest : public PlayTest {
 protected:
  // For tests that need the window from their first frame: skipped without a display.
  void SetUpWithWindow(double step) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display (DISPLAY is not set)";
    PlayTest::SetUp();
    OpenWindow(step);
  }
  void OpenWindow(double step) {
    WindowConfig c = WindowConfig::Offscreen(step);
    c.msaaSamples = 0;
    std::string error;
    window_ = CreateWindowPlatform(c, &error);
    ASSERT_TRUE(window_) << error;
  }
  void TearDown() override {
    World::Get().Reset();
    window_.reset();
    PlayTest::TearDown();
  }

  std::unique_ptr<Platform> window_;
};

}  // namespace qh::test
