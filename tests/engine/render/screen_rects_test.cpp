// The places a full-screen pass is limited to: every pixel asked for is covered once,
// nothing outside the bounds is, and the cells keep the count of places small.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/gl/screen_rects.h"

namespace qh::gl {
namespace {

// How many of `out` hold each pixel of `bounds`.
std::vector<int> Coverage(const std::vector<ScreenRect>& out, const ScreenRect& bounds) {
  std::vector<int> n(static_cast<size_t>(bounds.width) * bounds.height, 0);
  for (const ScreenRect& r : out)
    for (int y = r.y; y < r.y + r.height; ++y)
      for (int x = r.x; x < r.x + r.width; ++x) {
        EXPECT_TRUE(x >= bounds.x && x < bounds.x + bounds.width && y >= bounds.y && y < bounds.y + bounds.height)
            << "pixel " << x << "," << y << " is outside the bounds";
        if (x >= bounds.x && x < bounds.x + bounds.width && y >= bounds.y && y < bounds.y + bounds.height)
          ++n[static_cast<size_t>(y - bounds.y) * bounds.width + (x - bounds.x)];
      }
  return n;
}

TEST(CoverRectsTest, CoversWhatIsAskedOnceAndStaysInBounds) {
  struct Case {
    const char* name;
    std::vector<ScreenRect> rects;
    size_t maxOut;       // at most this many places
    int maxCovered;      // pixels covered at most
  };
  const ScreenRect bounds{10, 20, 100, 70};  // not a whole number of cells either way
  const Case cases[] = {
      {"nothing", {}, 0, 0},
      {"one rectangle inside a cell", {{12, 22, 3, 3}}, 1, 16 * 16},
      {"overlapping ones, merged", {{10, 20, 40, 40}, {30, 30, 40, 40}}, 3, 80 * 64},
      {"one reaching past every edge", {{-50, -50, 500, 500}}, 1, 100 * 70},
      {"wholly outside", {{200, 200, 10, 10}, {10, 20, 0, 5}}, 0, 0},
      {"a column of equal runs stays one place", {{42, 20, 8, 70}}, 1, 16 * 70},
      {"two apart", {{12, 22, 4, 4}, {90, 80, 4, 4}}, 2, 2 * 16 * 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<ScreenRect> out = CoverRects(c.rects, bounds, 16);
    EXPECT_LE(out.size(), c.maxOut);
    const std::vector<int> n = Coverage(out, bounds);
    int covered = 0;
    for (int v : n) {
      EXPECT_LE(v, 1) << "a pixel is covered twice";
      covered += v;
    }
    EXPECT_LE(covered, c.maxCovered);
    for (const ScreenRect& r : c.rects)
      for (int y = std::max(r.y, bounds.y); y < std::min(r.y + r.height, bounds.y + bounds.height); ++y)
        for (int x = std::max(r.x, bounds.x); x < std::min(r.x + r.width, bounds.x + bounds.width); ++x)
          ASSERT_EQ(n[static_cast<size_t>(y - bounds.y) * bounds.width + (x - bounds.x)], 1)
              << "pixel " << x << "," << y << " asked for is not covered";
  }
}

}  // namespace
}  // namespace qh::gl
