#pragma once
// The float functions that play computes with, the same bits on every build. The C
// libraries of the desktop and the browser round sinf, atan2f, powf and the like
// differently in the last bit for a few arguments in a hundred, and a replay recorded on
// one is checked on the other: whatever decides a position, a collider or a timer calls
// these instead. Each works in double with IEEE operations only (no library call but the
// exact sqrt and fmod) and rounds once to float, so it is within an ulp of the exact value
// and gives the same result wherever IEEE arithmetic is IEEE arithmetic. Non-finite and
// out-of-domain arguments follow the C library's answers.
namespace qh::dmath {

float sin(float x);
float cos(float x);
float tan(float x);
float asin(float x);
float acos(float x);
float atan(float x);
float atan2(float y, float x);
float exp(float x);
float log(float x);
float pow(float x, float y);

// v as an int in [lo, hi]: a cast of a float outside int's range is undefined (and builds
// answer it differently), so clamp first; NaN gives lo.
int ClampToInt(double v, int lo, int hi);

}  // namespace qh::dmath
