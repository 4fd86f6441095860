/*
 * Builds sound one sample at a time in float buffers and turns the result into 16-bit samples. A
 * buffer may pass 1 while tones are added to it; Finish comes last, because the level is set only
 * there. The filters, the noise and the phasor carry state from one call to the next, so each
 * signal needs its own object, stepped once per sample in order.
 */
#include "content/gen/synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qh::gen::synth {

namespace {
constexpr float kPi = std::numbers::pi_v<float>;
}

Buffer Silence(float seconds) { return Buffer(Frames(seconds), 0.0f); }

float AttackDecay(float t, float attack, float decay) {
  if (t < 0) return 0.0f;
  if (t < attack) return 0.5f - 0.5f * std::cos(kPi * t / attack);
  return std::exp(-(t - attack) / decay);
}

void AddHarmonics(Buffer& b, float start, float seconds, float freq, float amp, int harmonics, float tilt, float attack,
                  float decay) {
  const size_t i0 = static_cast<size_t>(std::max(0.0f, start) * kRate);
  const size_t i1 = std::min(b.size(), static_cast<size_t>((start + seconds) * kRate));
  std::vector<float> weight;
  // The limit is 17640 Hz: a 5000 Hz tone keeps harmonics 1 to 3, since the fourth would lie at
  // 20000.
  for (int k = 1; k <= harmonics && freq * k < 0.4f * kRate; ++k)
    weight.push_back(amp / std::pow(static_cast<float>(k), tilt));
  if (weight.empty()) return;
  const double w = 2.0 * std::numbers::pi * freq / kRate;
  Phasor ph;
  const size_t attackEnd = i0 + static_cast<size_t>(attack * kRate);
  // The factor for one sample: with a decay of 0.1 s, tail has fallen to 1/e after 4410 samples.
  const float fall = std::exp(-1.0f / (decay * kRate));
  float tail = 1.0f;
  for (size_t i = i0; i < i1; ++i, ph.Turn(w)) {
    // The same envelope as AttackDecay, the exponential part by repeated multiplication.
    float env;
    if (i < attackEnd) {
      env = AttackDecay(static_cast<float>(i - i0) / kRate, attack, decay);
    } else {
      env = tail;
      tail *= fall;
      // Reached about 11.5 time constants into the fall, so a long tone costs nothing after it has
      // died away.
      if (env < 1e-5f) break;
    }
    // sin(k x) for every harmonic by the Chebyshev recurrence from sin x and cos x.
    const float s1 = static_cast<float>(ph.sin()), c2 = 2.0f * static_cast<float>(ph.cos());
    // Starts from sin 0 and sin x; each turn then gives sin((k+1)x) = 2 cos x sin(kx) -
    // sin((k-1)x).
    float prev = 0.0f, cur = s1, sum = 0.0f;
    for (float wk : weight) {
      sum += wk * cur;
      const float next = c2 * cur - prev;
      prev = cur;
      cur = next;
    }
    b[i] += env * sum;
  }
}

void Phasor::Turn(double a) {
  // Small-angle rotation (a stays well under 0.5 rad here), renormalised now and then.
  const double a2 = a * a;
  const double cd = 1.0 - a2 * (0.5 - a2 / 24.0), sd = a * (1.0 - a2 * (1.0 / 6.0 - a2 / 120.0));
  const double c = c_ * cd - s_ * sd;
  s_ = s_ * cd + c_ * sd;
  c_ = c;
  if (++sinceNormalised_ == 256) {
    sinceNormalised_ = 0;
    const double inv = 1.0 / std::sqrt(c_ * c_ + s_ * s_);
    c_ *= inv;
    s_ *= inv;
  }
}

float BandPass::Step(float x, float centreHz) {
  // Chamberlin state-variable filter; stable for centres well below a sixth of the rate.
  const float f = 2.0f * std::sin(kPi * std::clamp(centreHz, 20.0f, 7000.0f) / kRate);
  const float damp = 1.0f / q_;
  const float high = x - low_ - damp * band_;
  // The order matters: band takes the high just computed, and low takes the new band.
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
  // The top 24 bits fit a float exactly, so the result runs from -1 to just under 1.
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
  // Measured after the fades, so a peak they removed does not hold the level down. A silent buffer
  // gets gain 0 instead of a division by zero.
  const float gain = peak > 1e-9f ? kPeak / peak : 0.0f;
  SoundData s;
  s.sampleRate = kRate;
  s.samples.resize(n);
  for (size_t i = 0; i < n; ++i)
    s.samples[i] = static_cast<std::int16_t>(std::lround(std::clamp(b[i] * gain, -1.0f, 1.0f) * 32767.0f));
  return s;
}

}  // namespace qh::gen::synth
