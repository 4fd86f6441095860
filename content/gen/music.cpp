#include "content/gen/music.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

#include "content/gen/synth.h"

namespace qh::gen {

namespace {

using namespace synth;
constexpr float kPi = std::numbers::pi_v<float>;

float Midi(int note) { return 440.0f * std::pow(2.0f, static_cast<float>(note - 69) / 12.0f); }

// A loop being written: every write lands modulo its length, so what rings past the end
// sounds again at the start.
class Loop {
 public:
  Loop(int samplesPerBeat, int beats) : beat_(samplesPerBeat), b_(static_cast<size_t>(samplesPerBeat) * beats, 0.0f) {}
  size_t size() const { return b_.size(); }
  size_t Index(float beats) const {
    const long n = static_cast<long>(b_.size()), i = std::lround(beats * static_cast<float>(beat_));
    return static_cast<size_t>(((i % n) + n) % n);
  }
  long Samples(float beats) const { return std::lround(beats * static_cast<float>(beat_)); }
  // Adds v at idx and moves idx on round the circle.
  void Put(size_t& idx, float v) {
    b_[idx] += v;
    if (++idx == b_.size()) idx = 0;
  }
  Buffer& data() { return b_; }
  const Buffer& data() const { return b_; }

 private:
  int beat_;
  Buffer b_;
};

// An instrument made of harmonics. The first two fall with `decay`, the upper ones with
// `brightDecay` (a plucked or struck note dulls as it rings); `sustain` is the share
// that stays while the note is held.
struct Timbre {
  std::vector<float> harmonics;  // amplitude of harmonic k + 1
  float attack = 0.004f;
  float decay = 0.3f;
  float brightDecay = 0.1f;
  float sustain = 0.0f;
  float release = 0.04f;
};

// Smooth rise over n samples (smoothstep: no corner, so no click), 1 after.
float Rise(long i, long n) {
  if (i >= n) return 1.0f;
  const float u = static_cast<float>(i) / static_cast<float>(n);
  return u * u * (3.0f - 2.0f * u);
}
// Smooth fall over n samples once i passes `from`.
float Fall(long i, long from, long n) { return i < from ? 1.0f : 1.0f - Rise(i - from, n); }

// exp(-1 / (seconds * rate)): what a decay with that time constant keeps each sample.
float Keep(float seconds) { return std::exp(-1.0f / (seconds * kRate)); }

void AddNote(Loop& loop, float at, float beats, int note, float amp, const Timbre& t) {
  const float freq = Midi(note);
  std::vector<float> w;
  for (size_t k = 0; k < t.harmonics.size() && freq * static_cast<float>(k + 1) < 0.4f * kRate; ++k)
    w.push_back(t.harmonics[k]);
  const long held = loop.Samples(beats), rel = std::max(1L, std::lround(t.release * kRate));
  const long att = std::max(1L, std::lround(t.attack * kRate));
  const float fallLow = Keep(t.decay), fallHigh = Keep(t.brightDecay);
  const float sLow = t.sustain, sHigh = 0.6f * t.sustain;
  // The fundamental's sine and cosine by rotation (the step's own cosine and sine, taken once).
  const double turn = 2.0 * std::numbers::pi * freq / kRate;
  const double cd = std::cos(turn), sd = std::sin(turn);
  double c = 1.0, s = 0.0;
  float low = 1.0f, high = 1.0f;
  size_t idx = loop.Index(at);
  for (long i = 0; i < held + rel; ++i) {
    if (sLow == 0.0f && low < 1e-4f) break;
    const float a = Rise(i, att) * Fall(i, held, rel);
    // sin(k x) for every harmonic by the Chebyshev recurrence from sin x and cos x.
    const float c2 = 2.0f * static_cast<float>(c);
    float prev = 0.0f, cur = static_cast<float>(s), sumLow = 0.0f, sumHigh = 0.0f;
    for (size_t k = 0; k < w.size(); ++k) {
      if (k < 2) sumLow += w[k] * cur;
      else sumHigh += w[k] * cur;
      const float next = c2 * cur - prev;
      prev = cur;
      cur = next;
    }
    const float eLow = sLow + (1.0f - sLow) * low, eHigh = sHigh + (1.0f - sHigh) * high;
    loop.Put(idx, amp * a * (eLow * sumLow + eHigh * sumHigh));
    low *= fallLow;
    high *= fallHigh;
    const double cn = c * cd - s * sd;
    s = s * cd + c * sd;
    c = cn;
    if ((i & 1023) == 1023) {  // keep the phasor on the unit circle
      const double r = 1.0 / std::sqrt(c * c + s * s);
      c *= r;
      s *= r;
    }
  }
}

// A soft kick: a sine falling in pitch.
void AddKick(Loop& loop, float at, float amp) {
  const long len = std::lround(0.45f * kRate), fade = std::lround(0.05f * kRate), att = std::lround(0.0015f * kRate);
  const float keepGlide = Keep(0.03f), keepLevel = Keep(0.11f);
  size_t idx = loop.Index(at);
  float phase = 0.0f, glide = 1.0f, level = 1.0f;
  for (long i = 0; i < len; ++i, glide *= keepGlide, level *= keepLevel) {
    phase += 2.0f * kPi * (50.0f + 90.0f * glide) / kRate;
    if (phase > 2.0f * kPi) phase -= 2.0f * kPi;
    loop.Put(idx, amp * Rise(i, att) * level * Fall(i, len - fade, fade) * std::sin(phase));
  }
}

// Noise hits: a hat is hiss above 6 kHz; a snare or clap is a band of noise round
// `centre` with a short tone under it (tone 0: none).
void AddHat(Loop& loop, float at, float amp, float decay, std::uint32_t seed) {
  const long len = std::lround(6.0f * decay * kRate), fade = std::lround(0.01f * kRate), att = std::lround(0.0008f * kRate);
  const float keep = Keep(decay), pole = 1.0f - std::exp(-2.0f * kPi * 6000.0f / kRate);
  Noise noise(seed);
  size_t idx = loop.Index(at);
  float lowNoise = 0.0f, level = 1.0f;
  for (long i = 0; i < len; ++i, level *= keep) {
    const float x = noise.Next();
    lowNoise += pole * (x - lowNoise);
    loop.Put(idx, amp * (x - lowNoise) * Rise(i, att) * level * Fall(i, len - fade, fade));
  }
}

void AddSnare(Loop& loop, float at, float amp, float centre, float tone, std::uint32_t seed) {
  const long len = std::lround(0.4f * kRate), fade = std::lround(0.02f * kRate), att = std::lround(0.001f * kRate);
  const float keepBody = Keep(0.035f), keepHiss = Keep(0.075f);
  Noise noise(seed);
  BandPass bp(0.9f);
  size_t idx = loop.Index(at);
  float phase = 0.0f, body = 1.0f, hiss = 1.0f;
  for (long i = 0; i < len; ++i, body *= keepBody, hiss *= keepHiss) {
    phase += 2.0f * kPi * tone / kRate;
    if (phase > 2.0f * kPi) phase -= 2.0f * kPi;
    const float b = tone > 0.0f ? 0.5f * std::sin(phase) * body : 0.0f;
    const float h = bp.Step(noise.Next(), centre) * hiss;
    loop.Put(idx, amp * Rise(i, att) * (h + b) * Fall(i, len - fade, fade));
  }
}

// Repeats of the bus at `delay` beats, each `gain` quieter, round the circle.
void AddEcho(Loop& into, const Loop& bus, float delay, float gain, int repeats) {
  const Buffer& src = bus.data();
  Buffer& dst = into.data();
  const size_t n = dst.size();
  float g = 1.0f;
  for (int r = 0; r <= repeats; ++r, g *= gain) {
    const size_t shift = static_cast<size_t>(into.Samples(delay * static_cast<float>(r))) % n;
    for (size_t i = 0; i < n - shift; ++i) dst[i + shift] += g * src[i];
    for (size_t i = n - shift; i < n; ++i) dst[i + shift - n] += g * src[i];
  }
}

// The bus again, read a little late with the lateness swaying slowly, a whole number of
// sways a loop so the seam stays clean: a second, slightly detuned voice for a pad.
void AddChorus(Loop& into, const Loop& bus, float gain, int sways) {
  const Buffer& src = bus.data();
  Buffer& dst = into.data();
  const size_t n = dst.size();
  const double ln = static_cast<double>(n), turn = 2.0 * std::numbers::pi * sways / ln;
  const double cd = std::cos(turn), sd = std::sin(turn);
  double c = 1.0, sway = 0.0;
  for (size_t i = 0; i < n; ++i) {
    const double from = static_cast<double>(i) + ln - (0.012 + 0.003 * sway) * kRate;
    size_t j = static_cast<size_t>(from);
    const float f = static_cast<float>(from - static_cast<double>(j));
    if (j >= n) j -= n;
    const size_t k = j + 1 == n ? 0 : j + 1;
    dst[i] += src[i] + gain * ((1.0f - f) * src[j] + f * src[k]);
    const double cn = c * cd - sway * sd;
    sway = sway * cd + c * sd;
    c = cn;
  }
}

// Loudness matched across the loops (RMS), the peak kept under -3 dBFS; no fades, so the
// end runs straight into the start.
SoundData Master(Loop& loop) {
  const Buffer& b = loop.data();
  double energy = 0.0;
  float peak = 0.0f;
  for (float v : b) {
    energy += static_cast<double>(v) * v;
    peak = std::max(peak, std::abs(v));
  }
  const float rms = static_cast<float>(std::sqrt(energy / static_cast<double>(std::max<size_t>(1, b.size()))));
  const float gain = peak > 1e-9f ? std::min(0.1f / rms, kPeak / peak) : 0.0f;
  SoundData s;
  s.sampleRate = kRate;
  s.samples.resize(b.size());
  for (size_t i = 0; i < b.size(); ++i)
    s.samples[i] = static_cast<std::int16_t>(std::lround(std::clamp(b[i] * gain, -1.0f, 1.0f) * 32767.0f));
  return s;
}

std::uint32_t Seed(int bar, int step, int voice) { return 7919u * static_cast<std::uint32_t>(bar * 64 + step) + 104729u * static_cast<std::uint32_t>(voice) + 1u; }

}  // namespace

// The parts of a loop in the order they are written, on buses summed into the first.
class Score {
 public:
  Score(int samplesPerBeat, int beats) : beat_(samplesPerBeat), beats_(beats) {}
  Loop& Bus(size_t i) {
    while (buses_.size() <= i) buses_.push_back(std::make_unique<Loop>(beat_, beats_));
    return *buses_[i];
  }
  void Part(std::function<void()> part) { parts_.push_back(std::move(part)); }

 private:
  friend class Composition;
  int beat_, beats_;
  std::vector<std::unique_ptr<Loop>> buses_;
  std::vector<std::function<void()>> parts_;
  size_t next_ = 0;
};

namespace {

// The start menu: an unhurried lounge loop in C, IV-iii-ii-I with sevenths. A warm pad,
// an electric-piano arpeggio with a dotted echo, a few sung-out notes on top, round bass.
void ScoreMenuLoop(Score& s) {
  static constexpr int kChords[4][4] = {{57, 60, 64, 65}, {55, 59, 62, 64}, {53, 57, 60, 62}, {52, 55, 59, 60}};
  static constexpr int kRoots[4] = {41, 40, 38, 36};
  static constexpr int kArp[8] = {0, 1, 2, 3, 2, 1, 2, 3};
  // The tune: {bar, beat, length, note}.
  static constexpr float kMelody[][4] = {{0, 0, 1, 76}, {0, 1.5f, 0.5f, 77}, {0, 2, 2, 76}, {1, 0, 1, 74},
                                         {1, 1.5f, 0.5f, 76}, {1, 2, 2, 71}, {2, 0, 1, 72}, {2, 1.5f, 0.5f, 74},
                                         {2, 2, 2, 69}, {3, 0, 1, 71}, {3, 1, 1, 72}, {3, 2, 2, 67}};
  static const Timbre pad{{1.0f, 0.35f, 0.18f, 0.08f}, 0.35f, 2.0f, 1.0f, 0.8f, 0.5f};
  static const Timbre piano{{1.0f, 0.5f, 0.3f, 0.15f, 0.1f, 0.05f}, 0.004f, 0.4f, 0.12f, 0.0f, 0.05f};
  static const Timbre bell{{1.0f, 0.25f, 0.12f, 0.0f, 0.05f}, 0.006f, 0.7f, 0.2f, 0.0f, 0.08f};
  static const Timbre bass{{1.0f, 0.6f, 0.3f, 0.2f, 0.12f, 0.08f}, 0.008f, 0.5f, 0.15f, 0.3f, 0.06f};
  Loop& loop = s.Bus(0);
  Loop& keys = s.Bus(1);
  Loop& pads = s.Bus(2);
  for (int bar = 0; bar < 4; ++bar) {
    const float b0 = 4.0f * static_cast<float>(bar);
    for (int n : kChords[bar]) s.Part([&pads, b0, n] { AddNote(pads, b0, 4.0f, n, 0.05f, pad); });
    s.Part([&keys, b0, bar] {
      for (int step = 0; step < 8; ++step)
        AddNote(keys, b0 + 0.5f * step, 0.5f, kChords[bar][kArp[step]] + 12, step % 2 ? 0.06f : 0.085f, piano);
    });
    s.Part([&loop, b0, bar] {
      AddNote(loop, b0, 1.5f, kRoots[bar], 0.2f, bass);
      AddNote(loop, b0 + 2.5f, 0.5f, kRoots[bar], 0.16f, bass);
      AddNote(loop, b0 + 3.0f, 1.0f, kRoots[bar] + 7, 0.16f, bass);
      AddKick(loop, b0, 0.3f);
      AddKick(loop, b0 + 2.5f, 0.22f);
      AddSnare(loop, b0 + 1.0f, 0.05f, 2600.0f, 0.0f, Seed(bar, 1, 1));
      AddSnare(loop, b0 + 3.0f, 0.05f, 2600.0f, 0.0f, Seed(bar, 3, 1));
      for (int step = 0; step < 8; ++step)
        AddHat(loop, b0 + 0.5f * step, step % 2 ? 0.05f : 0.03f, 0.03f, Seed(bar, step, 2));
    });
  }
  for (const auto& m : kMelody)
    s.Part([&keys, &m] { AddNote(keys, 4.0f * m[0] + m[1], m[2], static_cast<int>(m[3]), 0.12f, bell); });
  s.Part([&loop, &keys] { AddEcho(loop, keys, 0.75f, 0.3f, 3); });
  s.Part([&loop, &pads] { AddChorus(loop, pads, 0.9f, 2); });
}

// The adult game: tense and driving in A minor, i-VI-iv-V with the raised seventh
// pulling back to the start. Pulsing eighth-note bass, off-beat stabs, a high tick like
// a clock, and a rising figure in the last bar.
void ScoreAdultLoop(Score& s) {
  static constexpr int kChords[4][3] = {{57, 60, 64}, {57, 60, 65}, {57, 62, 65}, {56, 59, 64}};
  static constexpr int kRoots[4] = {45, 41, 38, 40};
  static constexpr int kOctave[8] = {0, 0, 12, 0, 0, 0, 12, 0};
  static constexpr int kRise[4] = {68, 71, 74, 76};
  static const Timbre bass{{1.0f, 0.5f, 0.33f, 0.25f, 0.2f, 0.16f, 0.14f, 0.12f}, 0.003f, 0.18f, 0.06f, 0.0f, 0.03f};
  static const Timbre stab{{1.0f, 0.6f, 0.45f, 0.3f, 0.2f, 0.15f}, 0.003f, 0.14f, 0.06f, 0.0f, 0.03f};
  static const Timbre tick{{1.0f, 0.0f, 0.2f}, 0.001f, 0.04f, 0.02f, 0.0f, 0.01f};
  static const Timbre lead{{1.0f, 0.45f, 0.3f, 0.2f, 0.1f}, 0.005f, 0.25f, 0.1f, 0.2f, 0.05f};
  Loop& loop = s.Bus(0);
  for (int bar = 0; bar < 4; ++bar) {
    const float b0 = 4.0f * static_cast<float>(bar);
    s.Part([&loop, b0, bar] {
      for (int step = 0; step < 8; ++step) {
        AddNote(loop, b0 + 0.5f * step, 0.45f, kRoots[bar] + kOctave[step], step % 2 ? 0.15f : 0.2f, bass);
        AddHat(loop, b0 + 0.5f * step, step % 2 ? 0.07f : 0.045f, step == 7 ? 0.09f : 0.025f, Seed(bar, step, 2));
        if (step % 2) AddNote(loop, b0 + 0.5f * step, 0.1f, 88, 0.03f, tick);
      }
    });
    s.Part([&loop, b0, bar] {
      for (float beat : {1.5f, 3.0f})
        for (int n : kChords[bar]) AddNote(loop, b0 + beat, 0.3f, n, 0.06f, stab);
      for (int beat = 0; beat < 4; ++beat) AddKick(loop, b0 + static_cast<float>(beat), 0.4f);
      AddSnare(loop, b0 + 1.0f, 0.2f, 1800.0f, 185.0f, Seed(bar, 1, 1));
      AddSnare(loop, b0 + 3.0f, 0.2f, 1800.0f, 185.0f, Seed(bar, 3, 1));
    });
  }
  s.Part([&loop] {
    for (int k = 0; k < 4; ++k) AddNote(loop, 14.0f + 0.5f * k, 0.45f, kRise[k], 0.1f, lead);
    AddNote(loop, 0.0f, 1.5f, 81, 0.07f, lead);  // the figure lands on the loop's first beat
  });
}

// The child game: bright and bouncy in C, I-vi-IV-V. Oom-pah bass on the beats, marimba
// chords between them, a toy-piano tune in eighths with a glockenspiel sparkle, claps.
void ScoreChildLoop(Score& s) {
  static constexpr int kChords[4][3] = {{60, 64, 67}, {60, 64, 69}, {60, 65, 69}, {59, 62, 67}};
  static constexpr int kRoots[4] = {48, 45, 41, 43};
  static constexpr int kTune[4][8] = {{76, 79, 84, 79, 76, -1, 74, 76},
                                      {72, 76, 81, 76, 72, -1, 71, 72},
                                      {69, 72, 77, 72, 69, -1, 67, 69},
                                      {71, 74, 79, 77, 74, -1, 71, -1}};
  static const Timbre bass{{1.0f, 0.3f, 0.1f}, 0.005f, 0.25f, 0.1f, 0.0f, 0.05f};
  static const Timbre marimba{{1.0f, 0.0f, 0.0f, 0.25f}, 0.002f, 0.18f, 0.05f, 0.0f, 0.03f};
  static const Timbre toy{{1.0f, 0.5f, 0.2f, 0.1f}, 0.003f, 0.3f, 0.08f, 0.0f, 0.04f};
  static const Timbre glock{{1.0f, 0.0f, 0.1f}, 0.002f, 0.4f, 0.1f, 0.0f, 0.05f};
  Loop& loop = s.Bus(0);
  for (int bar = 0; bar < 4; ++bar) {
    const float b0 = 4.0f * static_cast<float>(bar);
    s.Part([&loop, b0, bar] {
      AddNote(loop, b0, 0.9f, kRoots[bar], 0.25f, bass);
      AddNote(loop, b0 + 2.0f, 0.9f, kRoots[bar] + 7, 0.22f, bass);
      for (float beat : {0.5f, 1.5f, 2.5f, 3.5f})
        for (int n : kChords[bar]) AddNote(loop, b0 + beat, 0.3f, n, 0.05f, marimba);
    });
    s.Part([&loop, b0, bar] {
      for (int step = 0; step < 8; ++step)
        if (kTune[bar][step] > 0) AddNote(loop, b0 + 0.5f * step, 0.5f, kTune[bar][step], 0.11f, toy);
      AddNote(loop, b0, 1.0f, kTune[bar][0] + 12, 0.04f, glock);
      AddKick(loop, b0, 0.35f);
      AddKick(loop, b0 + 2.0f, 0.3f);
      AddSnare(loop, b0 + 1.0f, 0.15f, 1500.0f, 0.0f, Seed(bar, 1, 1));
      AddSnare(loop, b0 + 3.0f, 0.15f, 1500.0f, 0.0f, Seed(bar, 3, 1));
      for (int step = 0; step < 8; ++step)
        AddHat(loop, b0 + 0.5f * step, step % 2 ? 0.05f : 0.03f, 0.02f, Seed(bar, step, 2));
    });
  }
}

constexpr MusicKind kMusic[] = {
    {.name = "MenuLoop", .samplesPerBeat = 22050, .beats = 16, .score = ScoreMenuLoop},    // 120 bpm, 8 s
    {.name = "AdultLoop", .samplesPerBeat = 17640, .beats = 16, .score = ScoreAdultLoop},  // 150 bpm, 6.4 s
    {.name = "ChildLoop", .samplesPerBeat = 18900, .beats = 16, .score = ScoreChildLoop},  // 140 bpm, 6.86 s
};

}  // namespace

Composition::Composition(const MusicKind& kind) : score_(std::make_unique<Score>(kind.samplesPerBeat, kind.beats)) {
  kind.score(*score_);
  score_->Bus(0);
}

Composition::~Composition() = default;

bool Composition::Step(std::chrono::steady_clock::duration budget) {
  Score& s = *score_;
  const auto until = std::chrono::steady_clock::now() + budget;
  while (s.next_ < s.parts_.size()) {
    s.parts_[s.next_++]();
    if (std::chrono::steady_clock::now() >= until) break;
  }
  return s.next_ == s.parts_.size();
}

SoundData Composition::Take() {
  while (!Step(std::chrono::hours(1))) {
  }
  return Master(score_->Bus(0));
}

SoundData Compose(const MusicKind& kind) { return Composition(kind).Take(); }

std::span<const MusicKind> MusicKinds() { return kMusic; }

const MusicKind* FindMusicKind(std::string_view name) {
  for (const MusicKind& m : kMusic)
    if (m.name == name) return &m;
  return nullptr;
}

}  // namespace qh::gen
