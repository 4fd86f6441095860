#pragma once
// The mixer's real output, as a sound card would be handed it: SDL's "disk" driver (into
// /dev/null, a little faster than real time) with a tap after the mix. A recording starts
// with the second buffer mixed after it is asked for: the buffer being mixed at that
// moment may have read the channels' volumes before the main thread changed them.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "engine/audio/mixer.h"
#include "engine/audio/sound_data.h"
#include "pcm_measure.h"

namespace qh::test {

class MixerTap {
 public:
  // Opens the engine's mixer on the disk driver and taps it.
  bool Open(std::string* error) {
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);  // ms between buffers of 23 ms: ~20x real time
    if (!Mixer::Open(error, "disk")) return false;
    Mix_SetPostMix(&MixerTap::Tap, this);
    return true;
  }
  void Close() {
    Mix_SetPostMix(nullptr, nullptr);
    Mixer::Close();
  }

  // The next `seconds` of output, one channel (the game's sounds are mono on both); empty
  // if the device stalls.
  std::vector<std::int16_t> Record(double seconds) {
    std::unique_lock lock(m_);
    got_.clear();
    skip_ = 1;
    want_ = static_cast<size_t>(seconds * 44100.0);
    if (!full_.wait_for(lock, std::chrono::seconds(30), [this] { return got_.size() >= want_; })) return {};
    want_ = 0;
    return got_;
  }

  static double Rms(const std::vector<std::int16_t>& s) { return PcmRms(s); }
  static int Peak(const std::vector<std::int16_t>& s) { return PcmPeak(s); }
  // The mixer's channel volume (0-128) for a source volume, as the engine rounds it.
  static int MixVolume(float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f); }

  // Whether `out` is `loop` played round and round at channel volume `volume`, from some
  // point of it on, sample for sample (±1 for rounding): nothing missing, nothing added,
  // no gap or fade where it wraps. Sets *mismatch to the first sample that is not.
  static bool PlaysLoop(const std::vector<std::int16_t>& out, const SoundData& loop, int volume, size_t* mismatch) {
    const size_t n = loop.samples.size();
    *mismatch = 0;
    if (n == 0 || out.size() < 64) return false;
    auto expect = [&](size_t j) { return static_cast<int>(loop.samples[j % n]) * volume / MIX_MAX_VOLUME; };
    auto near = [](int a, int b) { return std::abs(a - b) <= 1; };
    for (size_t start = 0; start < n; ++start) {
      size_t k = 0;
      while (k < 64 && near(out[k], expect(start + k))) ++k;
      if (k < 64) continue;
      while (k < out.size() && near(out[k], expect(start + k))) ++k;
      if (k == out.size()) return true;
      *mismatch = std::max(*mismatch, k);
    }
    return false;
  }

 private:
  static void Tap(void* self, Uint8* stream, int len) {
    auto* t = static_cast<MixerTap*>(self);
    std::lock_guard lock(t->m_);
    if (t->got_.size() < t->want_ && t->skip_ > 0) {
      --t->skip_;
      return;
    }
    const auto* s = reinterpret_cast<const std::int16_t*>(stream);
    for (int i = 0; i + 1 < len / 2 && t->got_.size() < t->want_; i += 2) t->got_.push_back(s[i]);
    if (t->want_ && t->got_.size() >= t->want_) t->full_.notify_all();
  }

  std::mutex m_;
  std::condition_variable full_;
  std::vector<std::int16_t> got_;
  size_t want_ = 0;
  int skip_ = 0;
};

}  // namespace qh::test
