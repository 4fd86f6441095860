// The same-bits float functions against the C library's double ones, rounded to float:
// within an ulp over tables of ranges (tiny, around the turns of pi/2, the ranges play
// uses, large), and the C library's answers at the edges (signed zeros, infinities, NaN,
// arguments outside the domain).
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

#include "engine/core/det_math.h"

namespace qh {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Floats in order as integers: the distance in ulps between two finite floats.
std::int64_t Ordered(float f) {
  const auto b = static_cast<std::int32_t>(std::bit_cast<std::uint32_t>(f));
  // Negative floats grow in magnitude as their bits count up from INT32_MIN, so they are mirrored
  // below zero. -0.0 has the bits INT32_MIN and becomes 0, the same as +0.0; the next float below
  // it becomes -1.
  return b < 0 ? std::int64_t{INT32_MIN} - b : b;
}
// The difference needs 64 bits: two large floats of opposite sign lie further apart than 32 bits
// can hold. The two zeros are 0 apart, so a wrong sign of zero passes here and is left to the edge
// table.
std::int64_t Ulps(float a, float b) { return std::llabs(Ordered(a) - Ordered(b)); }

struct Range {
  const char* what;
  float lo, hi;
};

// Takes 20001 evenly spaced points with both ends included, and reports only the worst, so a bad
// function gives one line for a range and not thousands.
void ExpectWithinAnUlp(const char* name, const std::function<float(float)>& ours,
                       const std::function<double(double)>& reference, const Range& r) {
  constexpr int kSteps = 20000;
  std::int64_t worst = 0;
  float worstAt = r.lo;
  for (int i = 0; i <= kSteps; ++i) {
    // The point is rounded to float first, and both functions get that same value; widening it to
    // double for the reference is exact.
    const float x = r.lo + (r.hi - r.lo) * static_cast<float>(i) / kSteps;
    const float want = static_cast<float>(reference(x));
    const float got = ours(x);
    // A distance to NaN means nothing, so where the reference gives NaN the result only has to be
    // one too.
    if (std::isnan(want)) {
      EXPECT_TRUE(std::isnan(got)) << name << "(" << x << ")";
      continue;
    }
    // A quiet NaN where a number is wanted needs no check of its own: the bits 0x7fc00000 lie some
    // four million steps above infinity's 0x7f800000, so it fails as a huge distance.
    const std::int64_t u = Ulps(got, want);
    if (u > worst) worst = u, worstAt = x;
  }
  EXPECT_LE(worst, 1) << name << " over " << r.what << ": " << worst << " ulps at " << worstAt << " (" << ours(worstAt)
                      << " against " << reference(worstAt) << ")";
}

TEST(DetMath, OneArgumentFunctionsAreWithinAnUlpOfTheExactValue) {
  // The pointer types choose the float function on one side and the double one on the other, even
  // where the name is overloaded.
  struct Case {
    const char* name;
    float (*ours)(float);
    double (*reference)(double);
    Range range;
  };
  // Wide ranges are sampled thinly: -4e5 to 4e5 moves 40 at a time. The narrow ones fill the gaps.
  // From 3.1414 to 3.1418 a step is 2e-8, less than the 2.4e-7 between neighbouring floats, so
  // each float there is tried. Near pi the sine is almost zero and an ulp is tiny, so a small
  // error in reducing the angle would show.
  const Case cases[] = {
      {"sin", dmath::sin, ::sin, {"play's angles", -7.0f, 7.0f}},
      {"sin", dmath::sin, ::sin, {"tiny", -1e-5f, 1e-5f}},
      {"sin", dmath::sin, ::sin, {"around pi", 3.1414f, 3.1418f}},
      {"sin", dmath::sin, ::sin, {"around 201 pi/2", 315.72f, 315.74f}},
      {"sin", dmath::sin, ::sin, {"large", -4e5f, 4e5f}},
      {"cos", dmath::cos, ::cos, {"play's angles", -7.0f, 7.0f}},
      {"cos", dmath::cos, ::cos, {"around pi/2", 1.5706f, 1.5710f}},
      {"cos", dmath::cos, ::cos, {"around -3 pi/2", -4.7126f, -4.7122f}},
      {"cos", dmath::cos, ::cos, {"large", -4e5f, 4e5f}},
      {"tan", dmath::tan, ::tan, {"one turn", -3.2f, 3.2f}},
      {"tan", dmath::tan, ::tan, {"around pi/2", 1.5706f, 1.5710f}},
      {"asin", dmath::asin, ::asin, {"its domain", -1.0f, 1.0f}},
      {"asin", dmath::asin, ::asin, {"near 1", 0.9999f, 1.0f}},
      {"acos", dmath::acos, ::acos, {"its domain", -1.0f, 1.0f}},
      {"acos", dmath::acos, ::acos, {"near 1", 0.9999f, 1.0f}},
      {"acos", dmath::acos, ::acos, {"near -1", -1.0f, -0.9999f}},
      {"atan", dmath::atan, ::atan, {"near 0", -2.0f, 2.0f}},
      {"atan", dmath::atan, ::atan, {"wide", -1e4f, 1e4f}},
      {"exp", dmath::exp, ::exp, {"play's rates", -20.0f, 5.0f}},
      {"exp", dmath::exp, ::exp, {"float's range", -87.0f, 88.7f}},
      {"exp", dmath::exp, ::exp, {"tiny", -1e-6f, 1e-6f}},
      {"log", dmath::log, ::log, {"below 1", 1e-6f, 1.0f}},
      {"log", dmath::log, ::log, {"around 1", 0.999f, 1.001f}},
      {"log", dmath::log, ::log, {"wide", 1.0f, 1e30f}},
  };
  for (const Case& c : cases) ExpectWithinAnUlp(c.name, c.ours, c.reference, c.range);
}

TEST(DetMath, TwoArgumentFunctionsAreWithinAnUlpOfTheExactValue) {
  struct Case {
    const char* what;
    float y;  // atan2: the first argument; pow: the exponent
    Range x;
  };
  const Case atan2s[] = {{"y 1", 1.0f, {"", -50.0f, 50.0f}},
                         {"y -0.3", -0.3f, {"", -2.0f, 2.0f}},
                         {"y tiny", 1e-7f, {"", -1.0f, 1.0f}},
                         {"y large", 1e6f, {"", -1e3f, 1e3f}}};
  // The second argument stays fixed while x runs over the range. The reference widens the same
  // float, so both sides work with exactly the same y.
  for (const Case& c : atan2s)
    ExpectWithinAnUlp(
        c.what, [&](float x) { return dmath::atan2(c.y, x); }, [&](double x) { return ::atan2(c.y, x); }, c.x);
  // The powers reach both ends of float. 18 to the 30th is about 4.5e37, still below the largest
  // float at 3.4e38, while small bases to the 24th pass through the subnormals down to zero.
  const Case pows[] = {{"square of a signed base", 2.0f, {"", -3.0f, 3.0f}},
                       {"cube of a signed base", 3.0f, {"", -3.0f, 3.0f}},
                       {"root", 0.5f, {"", 0.0f, 4.0f}},
                       {"a blade's taper", 0.7f, {"", 0.0f, 1.0f}},
                       {"a falloff", 24.0f, {"", 0.0f, 1.0f}},
                       {"an inverse", -1.5f, {"", 0.01f, 10.0f}},
                       {"a large power", 30.0f, {"", 1.0f, 18.0f}}};
  for (const Case& c : pows)
    ExpectWithinAnUlp(
        c.what, [&](float x) { return dmath::pow(x, c.y); }, [&](double x) { return ::pow(x, c.y); }, c.x);
}

TEST(DetMath, EdgesGiveTheCLibrarysAnswers) {
  struct Case {
    const char* what;
    float got, want;
  };
  const float pi = static_cast<float>(M_PI), halfPi = static_cast<float>(M_PI / 2);
  // The limits are picked to fall just outside or far outside float: 1.0000001f is the first float
  // above 1, e^89 is about 4.5e38 and overflows, and 2^-200 is below the smallest subnormal,
  // 2^-149. The float nearest 1/3 is no whole number, so -8 raised to it is NaN and not -2.
  const Case cases[] = {
      {"sin -0", dmath::sin(-0.0f), -0.0f},
      {"sin inf", dmath::sin(kInf), kNaN},
      {"sin NaN", dmath::sin(kNaN), kNaN},
      {"cos 0", dmath::cos(0.0f), 1.0f},
      {"cos -inf", dmath::cos(-kInf), kNaN},
      {"tan -0", dmath::tan(-0.0f), -0.0f},
      {"asin -0", dmath::asin(-0.0f), -0.0f},
      {"asin 1", dmath::asin(1.0f), halfPi},
      {"asin past 1", dmath::asin(1.0000001f), kNaN},
      {"acos 1", dmath::acos(1.0f), 0.0f},
      {"acos -1", dmath::acos(-1.0f), pi},
      {"acos past -1", dmath::acos(-1.5f), kNaN},
      {"atan inf", dmath::atan(kInf), halfPi},
      {"atan2 +0 +0", dmath::atan2(0.0f, 0.0f), 0.0f},
      {"atan2 -0 +0", dmath::atan2(-0.0f, 0.0f), -0.0f},
      {"atan2 +0 -0", dmath::atan2(0.0f, -0.0f), pi},
      {"atan2 -0 -1", dmath::atan2(-0.0f, -1.0f), -pi},
      {"atan2 1 0", dmath::atan2(1.0f, 0.0f), halfPi},
      {"atan2 -1 -0", dmath::atan2(-1.0f, -0.0f), -halfPi},
      {"atan2 inf inf", dmath::atan2(kInf, kInf), static_cast<float>(M_PI / 4)},
      {"atan2 -inf -inf", dmath::atan2(-kInf, -kInf), static_cast<float>(-3 * M_PI / 4)},
      {"atan2 1 -inf", dmath::atan2(1.0f, -kInf), pi},
      {"atan2 -1 inf", dmath::atan2(-1.0f, kInf), -0.0f},
      {"atan2 NaN 1", dmath::atan2(kNaN, 1.0f), kNaN},
      {"exp 0", dmath::exp(0.0f), 1.0f},
      {"exp 89", dmath::exp(89.0f), kInf},
      {"exp -inf", dmath::exp(-kInf), 0.0f},
      {"exp inf", dmath::exp(kInf), kInf},
      {"log 1", dmath::log(1.0f), 0.0f},
      {"log 0", dmath::log(0.0f), -kInf},
      {"log -1", dmath::log(-1.0f), kNaN},
      {"log inf", dmath::log(kInf), kInf},
      {"pow NaN 0", dmath::pow(kNaN, 0.0f), 1.0f},
      {"pow 1 NaN", dmath::pow(1.0f, kNaN), 1.0f},
      {"pow -2 3", dmath::pow(-2.0f, 3.0f), -8.0f},
      {"pow -2 2", dmath::pow(-2.0f, 2.0f), 4.0f},
      {"pow -8 1/3", dmath::pow(-8.0f, 1.0f / 3.0f), kNaN},
      {"pow 0 0.5", dmath::pow(0.0f, 0.5f), 0.0f},
      {"pow -0 3", dmath::pow(-0.0f, 3.0f), -0.0f},
      {"pow 0 -1", dmath::pow(0.0f, -1.0f), kInf},
      {"pow -0 -1", dmath::pow(-0.0f, -1.0f), -kInf},
      {"pow -0 -2", dmath::pow(-0.0f, -2.0f), kInf},
      {"pow -inf 3", dmath::pow(-kInf, 3.0f), -kInf},
      {"pow -inf -3", dmath::pow(-kInf, -3.0f), -0.0f},
      {"pow 0.5 inf", dmath::pow(0.5f, kInf), 0.0f},
      {"pow 2 -inf", dmath::pow(2.0f, -kInf), 0.0f},
      {"pow -1 inf", dmath::pow(-1.0f, kInf), 1.0f},
      {"pow 2 200", dmath::pow(2.0f, 200.0f), kInf},
      {"pow -2 201", dmath::pow(-2.0f, 201.0f), -kInf},
      {"pow 2 -200", dmath::pow(2.0f, -200.0f), 0.0f},
      {"pow -1 2^25 (every float from 2^24 on is even)", dmath::pow(-1.0f, 33554432.0f), 1.0f},
  };
  for (const Case& c : cases) {
    // NaN is unequal even to itself and its payload may differ, so any NaN will do.
    if (std::isnan(c.want)) {
      EXPECT_TRUE(std::isnan(c.got)) << c.what << ": " << c.got;
    } else {
      // Bits are compared because == takes -0 and +0 as equal, and the sign of zero is what many
      // rows are about. There is no ulp of slack here.
      EXPECT_EQ(std::bit_cast<std::uint32_t>(c.got), std::bit_cast<std::uint32_t>(c.want))
          << c.what << ": " << c.got << ", not " << c.want;
    }
  }
}

// Converting a double that does not fit into int is undefined in C++, so the limits have to be
// applied before the conversion.
TEST(DetMath, ClampToIntTakesAnyDouble) {
  struct Case {
    double v;
    int lo, hi, want;
  };
  // Fractions are cut toward zero: 2.9 gives 2 and -2.9 gives -2. NaN gives the lower limit. 3e9
  // is above INT32_MAX, 2147483647, and has to stop there.
  const Case cases[] = {{2.9, 1, 16, 2},   {-2.9, -100, 100, -2}, {1e20, 1, 16, 16}, {-1e20, 1, 16, 1},
                        {kNaN, 1, 16, 1},  {kInf, 1, 16, 16},     {-kInf, 1, 16, 1}, {16.0, 1, 16, 16},
                        {3e9, 0, INT32_MAX, INT32_MAX}, {-3e9, INT32_MIN, 0, INT32_MIN}};
  for (const Case& c : cases) EXPECT_EQ(dmath::ClampToInt(c.v, c.lo, c.hi), c.want) << c.v;
}

}  // namespace
}  // namespace qh
