#include "content/actors/actor_sounds.h"

#include <cmath>
#include <algorithm>
#include <cstdint>

namespace qh::content::actors {

// A short band of noise swelling and dying: paper drawn across paper.
std::shared_ptr<AudioClip> GrabSwishClip() {
  static std::shared_ptr<AudioClip> clip = [] {
    SoundData d;
    const int n = d.sampleRate * 12 / 100;
    d.samples.resize(static_cast<size_t>(n));
    std::uint32_t noise = 0x9E3779B9u;
    float low = 0.0f, band = 0.0f;
    for (int i = 0; i < n; ++i) {
      noise = noise * 1664525u + 1013904223u;
      const float white = static_cast<float>(static_cast<std::int32_t>(noise)) / 2147483648.0f;
      const float t = static_cast<float>(i) / static_cast<float>(n);
      // The filter opens as the note slides, so the swish rises in pitch.
      const float k = 0.08f + 0.25f * t;
      low += k * (white - low);
      band += k * (low - band);
      const float env = std::sin(3.14159265f * std::pow(t, 0.6f));
      d.samples[static_cast<size_t>(i)] = static_cast<std::int16_t>(std::clamp((low - band) * env * 3.2f, -1.0f, 1.0f) * 20000.0f);
    }
    return std::make_shared<AudioClip>("GrabSwish", std::move(d));
  }();
  return clip;
}

}  // namespace qh::content::actors
