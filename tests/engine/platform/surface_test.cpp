// What both window backends share: the letterbox between a window's units and the
// reference pixels, and the frame clock.
#include <gtest/gtest.h>

#include "engine/platform/frame_clock.h"
#include "engine/platform/surface.h"

namespace qh::test {
namespace {

TEST(Surface, PointsAndTheCaretCrossTheLetterboxBothWays) {
  struct Case {
    const char* what;
    Surface surface;
    glm::vec2 window;     // a window point...
    glm::vec2 reference;  // ...and where the game reads it
  };
  const Case cases[] = {
      {"a window the reference's size", {{0, 0}, {540, 960}, {540, 960}}, {270, 480}, {270, 480}},
      {"wide: bars left and right", {{0, 0}, {1080, 960}, {1080, 960}}, {370, 200}, {100, 200}},
      {"high density: twice the pixels", {{0, 0}, {540, 960}, {1080, 1920}}, {100, 200}, {100, 200}},
      {"a page's canvas below a header", {{0, 50}, {270, 480}, {540, 960}}, {135, 290}, {270, 480}},
      {"a tall phone: filled, the screen taller", {{0, 0}, {390, 844}, {1170, 2532}}, {195, 422}, {270, 584.3f}},
      {"taller than any phone: bars above and below", {{0, 0}, {540, 1920}, {540, 1920}}, {0, 320}, {0, 0}},
  };
  for (const Case& c : cases) {
    const glm::vec2 r = c.surface.ToReference(c.window);
    EXPECT_NEAR(r.x, c.reference.x, 0.5f) << c.what;
    EXPECT_NEAR(r.y, c.reference.y, 0.5f) << c.what;
    const UIRect w = c.surface.ToWindow({c.reference.x, c.reference.y, 54, 96});
    EXPECT_NEAR(w.x, c.window.x, 0.5f) << c.what;
    EXPECT_NEAR(w.y, c.window.y, 0.5f) << c.what;
    const glm::vec2 far = c.surface.ToReference({w.xMax(), w.yMax()});
    EXPECT_NEAR(far.x, c.reference.x + 54, 0.5f) << c.what;
    EXPECT_NEAR(far.y, c.reference.y + 96, 0.5f) << c.what;
  }
  // A caret of no width still gives the input method a box to open by.
  const UIRect thin = Surface{{0, 0}, {540, 960}, {540, 960}}.ToWindow({10, 10, 0, 0});
  EXPECT_EQ(thin.width, 1.0f);
  EXPECT_EQ(thin.height, 1.0f);
  // A window of no size (minimised) maps somewhere, not to NaN.
  const glm::vec2 p = Surface{{0, 0}, {0, 0}, {0, 0}}.ToReference({5, 5});
  EXPECT_FALSE(std::isnan(p.x) || std::isnan(p.y));
}

TEST(FrameClock, FirstFrameIsOneSixtiethLongOnesAreClampedAndSkippedTimeIsNotGameTime) {
  FrameClock clock;
  EXPECT_DOUBLE_EQ(clock.Step(1000.0), 1.0 / 60.0) << "whatever start-up took";
  EXPECT_NEAR(clock.Step(1000.02), 0.02, 1e-9);
  EXPECT_DOUBLE_EQ(clock.Step(1005.0), 0.1) << "a dragged window";
  EXPECT_DOUBLE_EQ(clock.Step(1004.0), 0.0) << "a clock that steps back";
  clock.Skip(2000.0);  // a hidden page comes back
  EXPECT_NEAR(clock.Step(2000.016), 0.016, 1e-9);
  // Whole microseconds, so a replay reads the delta back in the same bits.
  const double dt = clock.Step(2000.0333333333);
  EXPECT_EQ(dt, std::round(dt * 1e6) / 1e6);
  EXPECT_NEAR(dt, 0.0173333, 1e-6);
}

}  // namespace
}  // namespace qh::test
