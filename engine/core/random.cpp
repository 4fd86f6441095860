/*
 * Turns a 64-bit seed into a repeatable stream: SplitMix spreads the seed over two words of state,
 * and NextU32 steps that state once per draw. Play and Effects hold separate static sources, so
 * drawing from one leaves the other's sequence where it was. NextGameSeed keeps its own chain of
 * seeds apart from both.
 */
#include "engine/core/random.h"

#include <random>

namespace qh {
namespace {
std::uint64_t SplitMix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}
}  // namespace

void RandomSource::Seed(std::uint64_t seed) {
  // SplitMix advances seed by reference, so the two words differ and cannot both be zero, a state
  // the generator would never leave.
  state_[0] = SplitMix(seed);
  state_[1] = SplitMix(seed);
}

// xorshift128+: fast, and the same sequence on every machine (std distributions are not).
std::uint32_t RandomSource::NextU32() {
  std::uint64_t s1 = state_[0];
  const std::uint64_t s0 = state_[1];
  state_[0] = s0;
  s1 ^= s1 << 23;
  state_[1] = s1 ^ s0 ^ (s1 >> 17) ^ (s0 >> 26);
  return static_cast<std::uint32_t>((state_[1] + s0) >> 32);
}

float RandomSource::Range(float min, float max) {
  const double unit = static_cast<double>(NextU32()) / 4294967295.0;  // [0, 1]
  return static_cast<float>(min + (static_cast<double>(max) - min) * unit);
}

int RandomSource::Range(int min, int max) {
  if (max <= min) return min;
  // Widened before subtracting, since max - min can exceed the range of int.
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
  // Keeps the top half of a 64-bit product: with span 10, a draw of 0x80000000 gives 5 and the
  // largest draw gives 9.
  return static_cast<int>(min + static_cast<std::int64_t>((NextU32() * span) >> 32));
}

namespace Random {
RandomSource& Play() {
  static RandomSource source(1);
  return source;
}
RandomSource& Effects() {
  static RandomSource source(2);
  return source;
}
void SeedAll(std::uint64_t seed) {
  Play().Seed(seed);
  Effects().Seed(seed ^ 0x5eed5eed5eedULL);
}
namespace {
struct GameSeeds {
  std::optional<std::uint64_t> next = 1;  // a fixed sequence from 1 until told otherwise
};
GameSeeds& Seeds() {
  static GameSeeds s;
  return s;
}
}  // namespace

void SetGameSeeds(std::optional<std::uint64_t> base) { Seeds().next = base; }

std::uint64_t NextGameSeed() {
  GameSeeds& s = Seeds();
  if (!s.next) {
    std::random_device entropy;
    return (static_cast<std::uint64_t>(entropy()) << 32) ^ entropy();
  }
  const std::uint64_t seed = *s.next;
  std::uint64_t x = seed;
  s.next = SplitMix(x);
  return seed;
}

}  // namespace Random

}  // namespace qh
