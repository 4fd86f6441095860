#include "content/gen/sounds.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "content/gen/synth.h"

namespace qh::gen {

namespace {

using namespace synth;
constexpr float kPi = std::numbers::pi_v<float>;

float Clamp01(float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }

float Note(int semitonesFromA4) { return 440.0f * std::pow(2.0f, semitonesFromA4 / 12.0f); }

// A decaying sine whose pitch glides from f0 toward f1.
void AddThump(Buffer& b, float start, float f0, float f1, float glide, float amp, float decay) {
  float phase = 0.0f;
  for (size_t i = static_cast<size_t>(start * kRate); i < b.size(); ++i) {
    const float t = Time(i) - start;
    const float f = f1 + (f0 - f1) * std::exp(-t / glide);
    phase += 2.0f * kPi * f / kRate;
    b[i] += amp * AttackDecay(t, 0.002f, decay) * std::sin(phase);
  }
}

// Two gentle low-pass passes: takes the hiss off noise so it is not harsh.
void Soften(Buffer& b, float cutoffHz) {
  LowPass a, c;
  for (float& v : b) v = c.Step(a.Step(v, cutoffHz), cutoffHz);
}

// A bell: a sine with two inharmonic partials, each decaying on its own.
void AddBell(Buffer& b, float start, float freq, float amp, float decay) {
  AddHarmonics(b, start, 6.0f * decay, freq, amp, 1, 1.0f, 0.002f, decay);
  AddHarmonics(b, start, 6.0f * decay, freq * 2.76f, 0.3f * amp, 1, 1.0f, 0.002f, 0.45f * decay);
  AddHarmonics(b, start, 6.0f * decay, freq * 5.4f, 0.1f * amp, 1, 1.0f, 0.001f, 0.25f * decay);
}

SoundData MakeGrabSwish(float len) {
  Buffer b = Silence(len);
  Noise noise(101);
  BandPass bp(1.4f);
  Noise crackle(202);
  BandPass tick(4.0f);
  LowPass lp;
  for (size_t i = 0; i < b.size(); ++i) {
    const float t = Time(i), u = t / len;
    // The swish rises and falls in pitch as the note slides.
    const float centre = 900.0f + 2600.0f * std::sin(kPi * std::pow(u, 0.8f));
    const float env = std::pow(std::sin(kPi * std::pow(u, 0.7f)), 1.6f);
    float s = bp.Step(noise.Next(), centre) * env;
    // Paper crinkle: sparse soft ticks.
    const float c = crackle.Next();
    s += 0.35f * tick.Step(c > 0.993f ? 1.0f : 0.0f, 2600.0f) * env;
    b[i] = s - lp.Step(s, 300.0f);  // keep the rumble out
  }
  Soften(b, 5500.0f);
  return Finish(std::move(b), 0.004f, 0.02f);
}

SoundData MakeKnifeOnDesk(float len) {
  Buffer b = Silence(len);
  AddThump(b, 0.0f, 110.0f, 58.0f, 0.03f, 1.0f, 0.075f);
  Noise noise(303);
  LowPass lp;
  for (size_t i = 0; i < b.size(); ++i)
    b[i] += 0.6f * lp.Step(noise.Next(), 900.0f) * AttackDecay(Time(i), 0.001f, 0.025f);
  // The blade's ring: inharmonic partials, slightly detuned pairs beat as steel does.
  const float partials[][3] = {
      {1180, 0.16f, 0.32f}, {1187, 0.1f, 0.3f}, {2630, 0.1f, 0.22f}, {3890, 0.06f, 0.15f}, {5420, 0.03f, 0.1f}};
  for (const auto& p : partials) AddHarmonics(b, 0.004f, 0.69f, p[0], p[1], 1, 1.0f, 0.002f, p[2]);
  return Finish(std::move(b), 0.002f, 0.03f);
}

SoundData MakeCut(float len) {
  Buffer b = Silence(len);
  Noise noise(404), wob(405);
  BandPass slice(2.0f);
  LowPass squelch, wobble;
  for (size_t i = 0; i < b.size(); ++i) {
    const float t = Time(i);
    const float centre = 900.0f + 2400.0f * std::exp(-t / 0.06f);
    float s = slice.Step(noise.Next(), centre) * AttackDecay(t, 0.004f, 0.09f);
    // Wetness: a lowpassed burst whose level wobbles, a moment after the slice.
    const float wet = squelch.Step(noise.Next(), 500.0f) * AttackDecay(t - 0.025f, 0.01f, 0.12f);
    const float mod = 0.6f + 0.4f * std::tanh(8.0f * wobble.Step(wob.Next(), 40.0f));
    s += 2.2f * wet * mod;
    b[i] = s;
  }
  Soften(b, 5000.0f);
  AddThump(b, 0.01f, 95.0f, 62.0f, 0.04f, 0.45f, 0.09f);
  return Finish(std::move(b), 0.003f, 0.04f);
}

// The blade's edge over the cut: a bright crack and a fast falling hiss, with no body, so
// it sits on top of the wet cut sound rather than muddying it.
SoundData MakeCutSlash(float len) {
  Buffer b = Silence(len);
  Noise noise(406);
  BandPass edge(4.0f);
  for (size_t i = 0; i < b.size(); ++i) {
    const float t = Time(i);
    const float centre = 1500.0f + 3000.0f * std::exp(-t / 0.03f);
    b[i] = 1.6f * edge.Step(noise.Next(), centre) * AttackDecay(t, 0.003f, 0.05f);
  }
  Soften(b, 4000.0f);
  AddHarmonics(b, 0.0f, len, 2350.0f, 0.12f, 1, 1.0f, 0.001f, 0.04f);  // a glint of steel
  return Finish(std::move(b), 0.001f, 0.03f);
}

SoundData MakeBossSting(float len) {
  Buffer b = Silence(len);
  // A diminished chord on D: ominous, brassy.
  const int notes[] = {-19, -16, -13, -7};  // D3, F3, G#3, D4
  // Envelope and brightness are shared by the voices.
  std::vector<float> envelope(b.size()), brightness(b.size());
  for (size_t i = 0; i < b.size(); ++i) {
    const float t = Time(i);
    envelope[i] = AttackDecay(t, 0.05f, 0.55f) * (1.0f - Clamp01((t - 1.0f) / 0.4f));
    brightness[i] = std::exp(-1.0f / (2.0f + 9.0f * envelope[i]));
  }
  float inverse[15];
  for (int k = 1; k < 15; ++k) inverse[k] = 1.0f / k;
  for (int n = 0; n < 4; ++n) {
    const float f0 = Note(notes[n]);
    const int harmonics = std::min(14, static_cast<int>(12000.0f / (f0 * 1.01f)));
    Phasor tone, vibrato;
    for (size_t i = 0; i < b.size(); ++i) {
      const float t = Time(i);
      // Brass: the sound brightens as it swells, then settles.
      const float env = envelope[i];
      const float vib = 1.0f + 0.004f * static_cast<float>(vibrato.sin()) * Clamp01((t - 0.25f) / 0.2f);
      vibrato.Turn(2.0 * std::numbers::pi * 5.5 / kRate);
      // Harmonic k weighs r^k / k, r rising with the envelope; sin(k x) by recurrence.
      const float r = brightness[i];
      const float s1 = static_cast<float>(tone.sin()), c2 = 2.0f * static_cast<float>(tone.cos());
      tone.Turn(2.0 * std::numbers::pi * f0 * vib / kRate);
      float prev = 0.0f, cur = s1, rk = r, s = 0.0f;
      for (int k = 1; k <= harmonics; ++k) {
        s += rk * inverse[k] * cur;
        const float next = c2 * cur - prev;
        prev = cur;
        cur = next;
        rk *= r;
      }
      b[i] += 0.3f * env * s;
    }
  }
  AddThump(b, 0.0f, 90.0f, 60.0f, 0.05f, 0.5f, 0.2f);
  return Finish(std::move(b), 0.004f, 0.08f);
}

SoundData MakeLevelFanfare(float len) {
  Buffer b = Silence(len);
  const int notes[] = {3, 7, 10, 15};  // C5 E5 G5 C6
  for (int k = 0; k < 4; ++k) {
    const float start = 0.11f * k;
    const bool last = k == 3;
    AddHarmonics(b, start, len - start, Note(notes[k]), last ? 0.5f : 0.4f, 6, 1.5f, 0.01f, last ? 0.35f : 0.14f);
  }
  // A soft octave shimmer on the last note.
  AddHarmonics(b, 0.33f, 0.8f, Note(27), 0.08f, 1, 1.0f, 0.02f, 0.3f);
  return Finish(std::move(b), 0.003f, 0.12f);
}

SoundData MakeButtonClick(float len) {
  Buffer b = Silence(len);
  float phase = 0.0f;
  Noise noise(505);
  LowPass lp;
  for (size_t i = 0; i < b.size(); ++i) {
    const float t = Time(i);
    const float f = 900.0f + 700.0f * std::exp(-t / 0.01f);
    phase += 2.0f * kPi * f / kRate;
    b[i] = std::sin(phase) * AttackDecay(t, 0.001f, 0.012f) +
           0.15f * lp.Step(noise.Next(), 3000.0f) * AttackDecay(t, 0.0005f, 0.004f);
  }
  return Finish(std::move(b), 0.001f, 0.015f);
}

SoundData MakeCongratulation(float len) {
  Buffer b = Silence(len);
  const int melody[] = {10, 15, 19, 22};  // G5 C6 E6 G6
  for (int k = 0; k < 4; ++k) AddBell(b, 0.12f * k, Note(melody[k]), 0.35f, 0.25f);
  for (int n : {15, 19, 22}) AddBell(b, 0.56f, Note(n), 0.3f, 0.4f);
  return Finish(std::move(b), 0.002f, 0.15f);
}

// The wind-up: air rushing past a lifted blade, rising in pitch, with a thin steel shimmer
// at the top of the lift.
SoundData MakeKnifeWhoosh(float len) {
  Buffer b = Silence(len);
  Noise noise(606);
  BandPass bp(2.2f);
  for (size_t i = 0; i < b.size(); ++i) {
    const float t = Time(i), u = t / len;
    const float centre = 500.0f + 2600.0f * u * u;
    const float env = std::pow(std::sin(kPi * std::pow(u, 0.6f)), 1.3f);
    b[i] = bp.Step(noise.Next(), centre) * env;
  }
  Soften(b, 6000.0f);
  AddHarmonics(b, 0.24f, 0.18f, 2960.0f, 0.05f, 1, 1.0f, 0.01f, 0.06f);
  AddHarmonics(b, 0.24f, 0.18f, 4420.0f, 0.03f, 1, 1.0f, 0.01f, 0.05f);
  return Finish(std::move(b), 0.01f, 0.04f);
}

// A level's money target reached: a till's ka-ching (a latch click, two bright bells)
// over a short warm major chord that swells and lets go.
SoundData MakeLevelCleared(float len) {
  Buffer b = Silence(len);
  Noise noise(707);
  BandPass click(3.0f);
  for (size_t i = 0; i < b.size(); ++i) {
    const float t = Time(i);
    b[i] += 0.5f * click.Step(noise.Next(), 3200.0f) * AttackDecay(t, 0.0005f, 0.008f);
    b[i] += 0.35f * click.Step(noise.Next(), 2400.0f) * AttackDecay(t - 0.07f, 0.0005f, 0.006f);
  }
  AddBell(b, 0.07f, Note(27), 0.32f, 0.2f);   // C7
  AddBell(b, 0.15f, Note(34), 0.28f, 0.35f);  // G7
  for (int n : {3, 7, 10, 15})                // C5 E5 G5 C6
    AddHarmonics(b, 0.16f, len - 0.16f, Note(n), 0.16f, 5, 1.4f, 0.06f, 0.42f);
  return Finish(std::move(b), 0.001f, 0.15f);
}

// Every sound, in the order of Sound. Play's clip list takes the rows with a slot, at their
// slot.
constexpr SoundKind kSounds[] = {
    // wet slice with a low thud
    {.sound = Sound::Cut, .name = "Cut", .seconds = 0.45f, .make = MakeCut, .playSlot = 0},
    // little jingle for a record
    {.sound = Sound::Congratulation, .name = "Congratulation", .seconds = 1.5f, .make = MakeCongratulation,
     .playSlot = 1},
    // short rising arpeggio
    {.sound = Sound::LevelFanfare, .name = "LevelFanfare", .seconds = 1.15f, .make = MakeLevelFanfare, .playSlot = 2},
    // brass chord sting
    {.sound = Sound::BossComes, .name = "BossComes", .seconds = 1.4f, .make = MakeBossSting, .playSlot = 3},
    // thunk and a short metallic ring
    {.sound = Sound::KnifeOnDesk, .name = "KnifeOnDesk", .seconds = 0.7f, .make = MakeKnifeOnDesk, .playSlot = 4},
    // paper swish of a grabbed note
    {.sound = Sound::GrabSwish, .name = "GrabSwish", .seconds = 0.28f, .make = MakeGrabSwish},
    {.sound = Sound::ButtonClick, .name = "ButtonClick", .seconds = 0.07f, .make = MakeButtonClick},
    // the wind-up: rising air and a glint of steel
    {.sound = Sound::KnifeWhoosh, .name = "KnifeWhoosh", .seconds = 0.42f, .make = MakeKnifeWhoosh},
    // a level's target reached: ka-ching and a chord
    {.sound = Sound::LevelCleared, .name = "LevelCleared", .seconds = 1.3f, .make = MakeLevelCleared},
    // the edge over the cut: crack and falling hiss
    {.sound = Sound::CutSlash, .name = "CutSlash", .seconds = 0.22f, .make = MakeCutSlash},
};

constexpr bool RowsInSoundOrder() {
  for (std::size_t i = 0; i < std::size(kSounds); ++i)
    if (static_cast<std::size_t>(kSounds[i].sound) != i) return false;
  return true;
}
static_assert(RowsInSoundOrder(), "a row of the table for each Sound, in its order");

}  // namespace

std::size_t SoundKind::Frames() const { return synth::Frames(seconds); }

std::span<const SoundKind> SoundKinds() { return kSounds; }

const SoundKind& KindOf(Sound sound) { return kSounds[static_cast<std::size_t>(sound)]; }

}  // namespace qh::gen
