#pragma once
// A sound the game can play: a name and its samples. The samples may be made on first
// need (a play, or a warm-up on a worker), so a run that never plays a clip never pays
// for it; its length is known before.
#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>

#include "engine/audio/sound_data.h"

namespace qh {

class AudioClip {
 public:
  using Maker = std::function<SoundData()>;

  AudioClip(std::string name, SoundData data);
  // The maker must give `frames` samples at `sampleRate`.
  AudioClip(std::string name, int sampleRate, std::size_t frames, Maker make);

  const std::string& name() const { return name_; }
  // Thread-safe: the first caller makes the samples, any other waits for them.
  const SoundData& data() const;
  bool made() const { return made_.load(std::memory_order_acquire); }
  float length() const { return rate_ > 0 ? static_cast<float>(frames_) / static_cast<float>(rate_) : 0.0f; }

 private:
  std::string name_;
  int rate_;
  std::size_t frames_;
  Maker make_;
  mutable std::once_flag once_;
  mutable std::atomic<bool> made_{false};
  mutable SoundData data_;
};

}  // namespace qh
