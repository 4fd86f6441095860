#pragma once
// Small synthesis kit for the sound generators: float buffers, envelopes, filters, and
// the step that turns a buffer into clean 16-bit PCM.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/audio/sound_data.h"

namespace qh::gen::synth {

constexpr int kRate = 44100;
constexpr float kPeak = 0.7079f;  // -3 dBFS

using Buffer = std::vector<float>;

// The samples in that many seconds.
inline std::size_t Frames(float seconds) { return seconds > 0.0f ? static_cast<std::size_t>(seconds * kRate) : 0; }
Buffer Silence(float seconds);
inline float Time(std::size_t i) { return static_cast<float>(i) / kRate; }

// Rises over `attack` seconds (raised cosine), then falls exponentially with time
// constant `decay`.
float AttackDecay(float t, float attack, float decay);

// Adds a tone made of harmonics with amplitudes 1/k^tilt (k = 1..n, kept below Nyquist).
void AddHarmonics(Buffer& b, float start, float seconds, float freq, float amp, int harmonics, float tilt, float attack,
                  float decay);

// State-variable band-pass run over a buffer; centre frequency per sample from `centre`.
class BandPass {
 public:
  explicit BandPass(float q) : q_(q) {}
  float Step(float x, float centreHz);

 private:
  float q_, low_ = 0, band_ = 0;
};

class LowPass {
 public:
  float Step(float x, float cutoffHz);

 private:
  float y_ = 0;
};

// A unit phasor turned a small angle each sample: sine and cosine without trig calls.
class Phasor {
 public:
  double sin() const { return s_; }
  double cos() const { return c_; }
  void Turn(double radians);

 private:
  double c_ = 1.0, s_ = 0.0;
  int sinceNormalised_ = 0;
};

// White noise in [-1, 1], deterministic.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : s_(seed ? seed : 1u) {}
  float Next();

 private:
  std::uint32_t s_;
};

// Fades both ends (so there is no click), scales the peak to -3 dBFS and converts.
SoundData Finish(Buffer b, float fadeInSeconds = 0.003f, float fadeOutSeconds = 0.02f);

}  // namespace qh::gen::synth
