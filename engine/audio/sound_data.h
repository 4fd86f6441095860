#pragma once
// A sound in memory: mono 16-bit PCM.
#include <cstdint>
#include <vector>

namespace qh {

struct SoundData {
  int sampleRate = 44100;
  std::vector<std::int16_t> samples;  // mono

  float seconds() const { return sampleRate > 0 ? static_cast<float>(samples.size()) / sampleRate : 0.0f; }
};

}  // namespace qh
