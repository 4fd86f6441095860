#pragma once
// A sound the game can play: a name and its samples, synthesised at load time.
#include <string>

#include "engine/audio/sound_data.h"

namespace qh {

class AudioClip {
 public:
  AudioClip(std::string name, SoundData data) : name_(std::move(name)), data_(std::move(data)) {}
  const std::string& name() const { return name_; }
  const SoundData& data() const { return data_; }
  float length() const { return data_.seconds(); }

 private:
  std::string name_;
  SoundData data_;
};

}  // namespace qh
