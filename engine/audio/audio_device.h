#pragma once
// What the mixer needs of a sound device: a few calls on numbered channels. Everything
// else (voices and their serials, the cache of clips in the device's form, the sweep of
// what nobody holds) is the mixer's, written once (mixer.cpp). The desktop's device is
// SDL_mixer (sdl_mixer_device.cpp), the browser's Web Audio (web/web_audio_device.cpp).
// Thread: main only.
#include <memory>
#include <string>

#include "engine/audio/sound_data.h"

namespace qh {

class AudioDevice {
 public:
  // A clip in the device's own form; freed by the mixer before the device closes.
  class Buffer {
   public:
    virtual ~Buffer() = default;
  };

  virtual ~AudioDevice() = default;
  virtual int channels() const = 0;
  // Null, with error set, when the device cannot take these samples.
  virtual std::unique_ptr<Buffer> Upload(const SoundData& sound, std::string* error) = 0;
  // Plays the buffer on a channel from its start, in place of whatever played there.
  virtual void Start(int channel, const Buffer& buffer, float volume, bool loop) = 0;
  virtual void Halt(int channel) = 0;
  // False once the channel's sound has ended or was halted.
  virtual bool Playing(int channel) const = 0;
  virtual void SetVolume(int channel, float volume) = 0;
};

// The platform's own device; `driver` names an SDL audio driver ("dummy", "disk") on the
// desktop. Null, with error set, when there is none.
std::unique_ptr<AudioDevice> OpenAudioDevice(std::string* error, const char* driver);

}  // namespace qh
