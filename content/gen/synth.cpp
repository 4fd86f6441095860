#include "content/gen/synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qh::gen::synth {

namespace {
constexpr float kPi = std::numbers::pi_v<float>;
}

Buffer Silence(float seconds) { return Buffer(static_cast<size_t>(std::max(0.0f, seconds) * kRate), 0.0f); }

float AttackDecay(float t, float attack, float decay) {
  if (t < 0) return 0.0f;
  if (t < attack) return 0.5f - 0.5f * std::cos(kPi * t / attack);
  return std::exp(-(t - attack) / decay);
}

void AddHarmonics(Buffer& b, float start, float seconds, float freq, float amp, int harmonics, float tilt, float attack,
                  float decay) {
  const size_t i0 = static_cast<size_t>(std::max(0.0f, start) * kRate);
  const size_t i1 = std::min(b.size(), static_cast<size_t>((start + seconds) * kRate));
  for (int k = 1; k <= harmonics; ++k) {
    const float f = freq * k;
    if (f > 0.4f * kRate) break;
    const float a = amp / std::pow(static_cast<float>(k), tilt);
    const float w = 2.0f * kPi * f / kRate;
    for (size_t i = i0; i < i1; ++i) {
      const float t = static_cast<float>(i - i0) / kRate;
      b[i] += a * AttackDecay(t, attack, decay) * std::sin(w * static_cast<float>(i - i0));
    }
  }
}

float BandPass::Step(float x, float centreHz) {
  // Chamberlin state-variable filter; stable for centres well below a sixth of the rate.
  const float f = 2.0f * std::sin(kPi * std::clamp(centreHz, 20.0f, 7000.0f) / kRate);
  const float damp = 1.0f / q_;
  const float high = x - low_ - damp * band_;
  band_ += f * high;
  low_ += f * band_;
  return band_;
}

float LowPass::Step(float x, float cutoffHz) {
  const float a = 1.0f - std::exp(-2.0f * kPi * cutoffHz / kRate);
  y_ += a * (x - y_);
  return y_;
}

float Noise::Next() {
  s_ ^= s_ << 13;
  s_ ^= s_ >> 17;
  s_ ^= s_ << 5;
  return static_cast<float>(s_ >> 8) / 8388608.0f - 1.0f;
}

SoundData Finish(Buffer b, float fadeIn, float fadeOut) {
  const size_t n = b.size();
  const size_t in = std::min(n, static_cast<size_t>(fadeIn * kRate));
  const size_t out = std::min(n, static_cast<size_t>(fadeOut * kRate));
  for (size_t i = 0; i < in; ++i) b[i] *= 0.5f - 0.5f * std::cos(kPi * static_cast<float>(i) / in);
  for (size_t i = 0; i < out; ++i) b[n - 1 - i] *= 0.5f - 0.5f * std::cos(kPi * static_cast<float>(i) / out);
  float peak = 0.0f;
  for (float v : b) peak = std::max(peak, std::abs(v));
  const float gain = peak > 1e-9f ? kPeak / peak : 0.0f;
  SoundData s;
  s.sampleRate = kRate;
  s.samples.resize(n);
  for (size_t i = 0; i < n; ++i) s.samples[i] = static_cast<std::int16_t>(std::lround(std::clamp(b[i] * gain, -1.0f, 1.0f) * 32767.0f));
  return s;
}

}  // namespace qh::gen::synth
