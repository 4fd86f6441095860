// The random sources' ranges: bounds in either order, the integer upper bound excluded.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/random.h"

namespace qh {
namespace {

TEST(RandomRange, FloatsStayBetweenTheBoundsInEitherOrder) {
  struct Case {
    float a, b;
  };
  // A level row may hold its interval reversed or negative; the draw stays between them.
  for (const Case& c : {Case{1.0f, 4.0f}, Case{4.0f, 1.0f}, Case{-1.0f, -2.5f}, Case{0.0f, 0.0f}}) {
    RandomSource source(7);
    const float lo = std::min(c.a, c.b), hi = std::max(c.a, c.b);
    float seenLo = hi, seenHi = lo;
    for (int i = 0; i < 2000; ++i) {
      const float v = source.Range(c.a, c.b);
      ASSERT_GE(v, lo) << c.a << ".." << c.b;
      ASSERT_LE(v, hi) << c.a << ".." << c.b;
      seenLo = std::min(seenLo, v);
      seenHi = std::max(seenHi, v);
    }
    EXPECT_LE(seenLo, lo + (hi - lo) * 0.01f);
    EXPECT_GE(seenHi, hi - (hi - lo) * 0.01f);
  }
}

TEST(RandomRange, IntegersExcludeTheUpperBoundAndGiveTheLowerOneWhenEmpty) {
  RandomSource source(3);
  bool seen[4] = {};
  for (int i = 0; i < 1000; ++i) {
    const int v = source.Range(0, 4);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 4);
    seen[v] = true;
  }
  EXPECT_TRUE(seen[0] && seen[1] && seen[2] && seen[3]);
  EXPECT_EQ(source.Range(5, 5), 5);
  EXPECT_EQ(source.Range(5, 2), 5);
}

}  // namespace
}  // namespace qh
