#include "engine/core/det_math.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/core/bits_as.h"

namespace qh::dmath {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kPi = 0x1.921fb54442d18p+1;
constexpr double kHalfPi = 0x1.921fb54442d18p+0;
constexpr double kTwoPi = 0x1.921fb54442d18p+2;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
// pi/2 in three parts; the first two end in zero bits, so k times them is exact for the k
// of any argument below kReduceLimit.
constexpr double kHalfPi1 = 0x1.921fb54400000p+0;
constexpr double kHalfPi2 = 0x1.0b4611a600000p-34;
constexpr double kHalfPi3 = 0x1.3198a2e037073p-69;
constexpr double kReduceLimit = 0x1p19;
constexpr double kLn2 = 0x1.62e42fefa39efp-1;
constexpr double kLn2Hi = 0x1.62e42fee00000p-1;
constexpr double kLn2Lo = 0x1.a39ef35793c76p-33;
constexpr double kInvLn2 = 0x1.71547652b82fep+0;
constexpr double kSqrt2 = 0x1.6a09e667f3bcdp+0;

// The integer nearest v (ties to even) for |v| < 2^51, by the rounding of one addition.
double Nearest(double v) {
  constexpr double kShift = 0x1.8p52;
  return (v + kShift) - kShift;
}

// sin and cos of r in [-pi/4, pi/4]: Taylor to the 15th and 16th power, past which the
// terms are below 1e-17.
double SinPoly(double r) {
  const double z = r * r;
  const double p =
      -1.0 / 6 +
      z * (1.0 / 120 +
           z * (-1.0 / 5040 +
                z * (1.0 / 362880 + z * (-1.0 / 39916800 + z * (1.0 / 6227020800 + z * (-1.0 / 1307674368000))))));
  return r + r * z * p;
}
double CosPoly(double r) {
  const double z = r * r;
  const double p =
      1.0 / 24 +
      z * (-1.0 / 720 +
           z * (1.0 / 40320 +
                z * (-1.0 / 3628800 +
                     z * (1.0 / 479001600 + z * (-1.0 / 87178291200 + z * (1.0 / 20922789888000))))));
  return 1.0 - 0.5 * z + z * z * p;
}

// x = r + q * pi/2 with r in [-pi/4, pi/4]; q in 0..3.
double Reduce(double x, int& q) {
  if (std::fabs(x) >= kReduceLimit) x = std::fmod(x, kTwoPi);  // exact
  const double k = Nearest(x * kTwoOverPi);
  q = static_cast<int>(static_cast<std::int64_t>(k) & 3);
  return ((x - k * kHalfPi1) - k * kHalfPi2) - k * kHalfPi3;
}

// atan of a in [0, 1]: halved twice (atan a = 2 atan(a / (1 + sqrt(1 + a^2)))), which
// brings it below tan(pi/16), where the series to the 23rd power is exact to 1e-17.
double AtanUnit(double a) {
  for (int i = 0; i < 2; ++i) a = a / (1.0 + std::sqrt(1.0 + a * a));
  const double z = a * a;
  double p = -1.0 / 23;
  for (int n = 21; n >= 3; n -= 2) p = (n % 4 == 1 ? 1.0 : -1.0) / n + z * p;
  return 4.0 * (a + a * z * p);
}

double Atan2(double y, double x) {
  if (std::isnan(y) || std::isnan(x)) return kNaN;
  if (y == 0.0) return (x > 0.0 || (x == 0.0 && !std::signbit(x))) ? y : std::copysign(kPi, y);
  if (x == 0.0) return std::copysign(kHalfPi, y);
  if (std::isinf(x)) {
    if (std::isinf(y)) return std::copysign(x > 0.0 ? 0.25 * kPi : 0.75 * kPi, y);
    return x > 0.0 ? std::copysign(0.0, y) : std::copysign(kPi, y);
  }
  if (std::isinf(y)) return std::copysign(kHalfPi, y);
  const double ay = std::fabs(y), ax = std::fabs(x);
  double a = ay <= ax ? AtanUnit(ay / ax) : kHalfPi - AtanUnit(ax / ay);
  if (x < 0.0) a = kPi - a;
  return std::copysign(a, y);
}

// e^x for x within float's range of results (about -104 to 89).
double Exp(double x) {
  const double k = Nearest(x * kInvLn2);
  const double r = (x - k * kLn2Hi) - k * kLn2Lo;  // |r| <= ln2 / 2
  // Taylor to the 13th power, nested: 1 + r (1 + r/2 (1 + r/3 (...))).
  double p = 1.0;
  for (double n = 13; n >= 1; n -= 1) p = 1.0 + r * p / n;
  // 2^k by its bits: k stays within a double's normal exponents here.
  const std::uint64_t bits = static_cast<std::uint64_t>(static_cast<std::int64_t>(k) + 1023) << 52;
  return p * BitsAs<double>(bits);
}

// ln x for a positive normal double.
double Log(double x) {
  const std::uint64_t bits = BitsAs<std::uint64_t>(x);
  int e = static_cast<int>((bits >> 52) & 0x7ff) - 1023;
  double m = BitsAs<double>((bits & 0x000fffffffffffffULL) | 0x3ff0000000000000ULL);  // [1, 2)
  if (m > kSqrt2) {
    m *= 0.5;
    ++e;
  }
  // ln m = 2 atanh(s), s = (m - 1) / (m + 1), |s| < 0.172: the series to the 21st power.
  const double s = (m - 1.0) / (m + 1.0), z = s * s;
  double p = 1.0 / 21;
  for (int n = 19; n >= 3; n -= 2) p = 1.0 / n + z * p;
  return e * kLn2 + 2.0 * (s + s * z * p);
}

// A float exponent that is a whole number, and whether it is odd (from 2^24 on, every
// float is an even whole number).
bool IsInteger(double y) { return std::fabs(y) >= 0x1p24 || y == Nearest(y); }
bool IsOdd(double y) { return std::fabs(y) < 0x1p24 && y == Nearest(y) && (static_cast<std::int64_t>(y) & 1) != 0; }

}  // namespace

float sin(float x) {
  if (!std::isfinite(x)) return static_cast<float>(kNaN);
  if (x == 0.0f) return x;  // keeps the sign of zero
  int q = 0;
  const double r = Reduce(x, q);
  const double v = (q & 1) ? CosPoly(r) : SinPoly(r);
  return static_cast<float>(q & 2 ? -v : v);
}

float cos(float x) {
  if (!std::isfinite(x)) return static_cast<float>(kNaN);
  int q = 0;
  const double r = Reduce(x, q);
  const double v = (q & 1) ? SinPoly(r) : CosPoly(r);
  return static_cast<float>((q + 1) & 2 ? -v : v);
}

float tan(float x) {
  if (!std::isfinite(x)) return static_cast<float>(kNaN);
  if (x == 0.0f) return x;  // keeps the sign of zero
  int q = 0;
  const double r = Reduce(x, q);
  const double s = SinPoly(r), c = CosPoly(r);
  return static_cast<float>(q & 1 ? -c / s : s / c);
}

float asin(float x) {
  const double d = x;
  if (!(std::fabs(d) <= 1.0)) return static_cast<float>(kNaN);
  if (d == 0.0) return x;  // keeps the sign of zero
  return static_cast<float>(Atan2(d, std::sqrt((1.0 - d) * (1.0 + d))));
}

float acos(float x) {
  const double d = x;
  if (!(std::fabs(d) <= 1.0)) return static_cast<float>(kNaN);
  return static_cast<float>(Atan2(std::sqrt((1.0 - d) * (1.0 + d)), d));
}

float atan(float x) { return static_cast<float>(Atan2(x, 1.0)); }

float atan2(float y, float x) { return static_cast<float>(Atan2(y, x)); }

float exp(float x) {
  if (std::isnan(x)) return x;
  if (x > 89.0f) return static_cast<float>(kInf);
  if (x < -104.0f) return 0.0f;
  return static_cast<float>(Exp(x));
}

float log(float x) {
  if (std::isnan(x)) return x;
  if (x < 0.0f) return static_cast<float>(kNaN);
  if (x == 0.0f) return static_cast<float>(-kInf);
  if (std::isinf(x)) return x;
  return static_cast<float>(Log(x));
}

float pow(float xf, float yf) {
  const double x = xf, y = yf;
  if (y == 0.0 || x == 1.0) return 1.0f;
  if (std::isnan(x) || std::isnan(y)) return static_cast<float>(kNaN);
  const double ax = std::fabs(x);
  if (std::isinf(y)) {
    if (ax == 1.0) return 1.0f;
    return (ax < 1.0) == (y > 0.0) ? 0.0f : static_cast<float>(kInf);
  }
  const bool odd = IsOdd(y);
  if (x < 0.0 && !IsInteger(y)) return static_cast<float>(kNaN);
  const double sign = x < 0.0 && odd ? -1.0 : 1.0;
  if (ax == 0.0) return static_cast<float>((y > 0.0 ? (odd ? x : 0.0) : (odd ? std::copysign(kInf, x) : kInf)));
  if (std::isinf(ax)) return static_cast<float>(sign * (y > 0.0 ? kInf : 0.0));
  const double t = y * Log(ax);
  if (t > 89.0) return static_cast<float>(sign * kInf);
  if (t < -104.0) return static_cast<float>(sign * 0.0);
  return static_cast<float>(sign * Exp(t));
}

int ClampToInt(double v, int lo, int hi) {
  if (!(v >= lo)) return lo;  // NaN too
  if (v >= hi) return hi;
  return static_cast<int>(v);
}

}  // namespace qh::dmath
