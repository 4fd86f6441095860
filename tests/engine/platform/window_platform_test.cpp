// The window platform's own duties: screenshots of what was shown, the frame clock, and
// a missing display.
#include <SDL.h>
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <unistd.h>

#include "tests/engine/render/render_fixture.h"

namespace qh::test {
namespace {

TEST_F(RenderTest, ScreenshotIsTheFrameThePlayerWasShown) {
  AddCamera({0.2f, 0.4f, 0.6f, 1.0f});
  AddPanel("Panel", {0, 0, 0}, 1.0f, {1, 1, 0, 1});
  // RunFrame presents (swaps) before the harness asks for the picture.
  const Image shown = Frame();
  // The process id in the name keeps test processes running at the same time from overwriting each
  // other's picture.
  const auto file = std::filesystem::temp_directory_path() / ("qh_shot_" + std::to_string(::getpid()) + ".png");
  std::string error;
  ASSERT_TRUE(platform_->SaveScreenshot(file, &error)) << error;
  int width = 0, height = 0, channels = 0;
  // The final 4 makes stb return RGBA whatever the file holds, which is why the index below steps
  // by 4.
  stbi_uc* loaded = stbi_load(file.string().c_str(), &width, &height, &channels, 4);
  ASSERT_TRUE(loaded) << stbi_failure_reason();
  EXPECT_EQ(width, shown.width);
  EXPECT_EQ(height, shown.height);
  int differing = 0;
  // Samples every seventh pixel both ways and compares red, green and blue only; the smaller
  // bounds keep the reads inside both images if the size checks above failed.
  for (int y = 0; y < std::min(height, shown.height); y += 7)
    for (int x = 0; x < std::min(width, shown.width); x += 7)
      for (int c = 0; c < 3; ++c) differing += loaded[(static_cast<size_t>(y) * width + x) * 4 + c] != shown.at(x, y)[c];
  stbi_image_free(loaded);
  std::filesystem::remove(file);
  EXPECT_EQ(differing, 0);
  // Two equally blank pictures would also match, so the yellow panel must show at the centre, and
  // the background, red 0.2 or about 51 of 255, near the corner.
  EXPECT_GT(PixelAt(shown, 270, 480).r, 240);
  EXPECT_LT(PixelAt(shown, 10, 10).r, 80);

  EXPECT_FALSE(platform_->SaveScreenshot("/nonexistent-dir/shot.png", &error));
  EXPECT_FALSE(error.empty());
}

TEST(WindowClock, LongFrameIsClampedAndFirstFrameIsOneSixtieth) {
  if (!HaveDisplay()) GTEST_SKIP() << "no display (DISPLAY is not set)";
  WindowConfig c;
  c.hidden = true;
  c.audio = false;
  std::string error;
  auto p = CreateWindowPlatform(c, &error);
  ASSERT_TRUE(p) << error;
  EXPECT_NEAR(p->FrameDelta(), 1.0 / 60.0, 1e-9);
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  EXPECT_DOUBLE_EQ(p->FrameDelta(), 0.1);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const double dt = p->FrameDelta();
  // Had the 150 ms cut from the long frame carried over, this delta would be clamped to 0.1 again.
  EXPECT_GE(dt, 0.019);
  EXPECT_LT(dt, 0.1);
  EXPECT_FALSE(p->Deterministic());
}

TEST(WindowPlatformOpen, NoDisplayGivesAnErrorNotACrash) {
  // Point SDL at a display that does not exist.
  const char* old = std::getenv("DISPLAY");
  // Copied because setenv may invalidate the pointer getenv returned.
  const std::string saved = old ? old : "";
  setenv("DISPLAY", ":199", 1);
  std::string error;
  auto p = CreateWindowPlatform(WindowConfig{}, &error);
  // Restored before the checks, so later tests in this process find the real display.
  if (saved.empty()) unsetenv("DISPLAY");
  else setenv("DISPLAY", saved.c_str(), 1);
  EXPECT_FALSE(p);
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace qh::test
