#pragma once
// Two seedable random sources: Play for everything that changes the game (knife timing),
// Effects for what only looks different (sparks, confetti), so cosmetics never shift play.
#include <cstdint>
#include <optional>

namespace qh {

class RandomSource {
 public:
  explicit RandomSource(std::uint64_t seed = 1) { Seed(seed); }
  void Seed(std::uint64_t seed);
  std::uint32_t NextU32();
  // Uniform between min and max, both ends included; the bounds may come in either order.
  float Range(float min, float max);
  // Uniform in [min, max): the upper bound excluded; min when max <= min.
  int Range(int min, int max);

 private:
  std::uint64_t state_[2];
};

namespace Random {
RandomSource& Play();
RandomSource& Effects();
void SeedAll(std::uint64_t seed);
// Seeds of new games. From a base, a fixed sequence that starts with the base itself (runs
// that must repeat: headless, a given --seed, a replay); without one, the system's entropy,
// so no two games a player starts are alike.
void SetGameSeeds(std::optional<std::uint64_t> base);
std::uint64_t NextGameSeed();
// The play source, under the names game code uses.
inline float Range(float min, float max) { return Play().Range(min, max); }
inline int Range(int min, int max) { return Play().Range(min, max); }
}  // namespace Random

}  // namespace qh
