/*
 * Holds a clip's samples, given up front or made once on demand.
 */
#include "engine/audio/audio_clip.h"

namespace qh {

AudioClip::AudioClip(std::string name, SoundData data)
    : name_(std::move(name)), rate_(data.sampleRate), frames_(data.samples.size()), made_(true), data_(std::move(data)) {}

AudioClip::AudioClip(std::string name, int sampleRate, std::size_t frames, Maker make)
    : name_(std::move(name)), rate_(sampleRate), frames_(frames), make_(std::move(make)) {}

const SoundData& AudioClip::data() const {
  if (made()) return data_;
  std::call_once(once_, [this] {
    data_ = make_();
    // Set after data_ is filled; the release pairs with the acquire in made(), so lock-free
    // readers see complete samples.
    made_.store(true, std::memory_order_release);
  });
  return data_;
}

}  // namespace qh
