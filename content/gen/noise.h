#pragma once
// Deterministic hashing and tileable noise for the texture generators. Every lattice
// wraps at a whole number of cells, so a texture built from it repeats seamlessly.
#include <cstdint>
#include <glm/glm.hpp>

namespace qh::gen {

std::uint32_t Hash(std::uint32_t x);
std::uint32_t Hash(int x, int y, std::uint32_t seed);
float Hash01(int x, int y, std::uint32_t seed);  // [0, 1)

// Smooth value noise in [0, 1]; the lattice repeats every `period` cells.
float ValueNoise(float x, float y, int periodX, int periodY, std::uint32_t seed);
inline float ValueNoise(float x, float y, int period, std::uint32_t seed) {
  return ValueNoise(x, y, period, period, seed);
}
// Sum of octaves, each twice the frequency (and period) of the last; about [0, 1].
float Fbm(float x, float y, int periodX, int periodY, int octaves, std::uint32_t seed, float gain = 0.5f);
inline float Fbm(float x, float y, int period, int octaves, std::uint32_t seed, float gain = 0.5f) {
  return Fbm(x, y, period, period, octaves, seed, gain);
}

// Cellular noise: distances to the nearest and second nearest jittered cell point.
struct Cell {
  float f1 = 0, f2 = 0;
  std::uint32_t id = 0;  // stable per cell, for picking colours
};
Cell Worley(float x, float y, int period, std::uint32_t seed, float jitter = 0.9f);

// A small random stream for placing things (not for security).
class Rng {
 public:
  explicit Rng(std::uint32_t seed) : s_(Hash(seed ^ 0x9E3779B9u)) {}
  std::uint32_t Next();
  float Uniform();  // [0, 1)
  float Range(float a, float b) { return a + (b - a) * Uniform(); }
  int Int(int n) { return n > 0 ? static_cast<int>(Next() % static_cast<std::uint32_t>(n)) : 0; }

 private:
  std::uint32_t s_;
};

}  // namespace qh::gen
