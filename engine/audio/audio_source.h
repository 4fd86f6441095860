#pragma once
// Plays clips from a scene object. Whether a source is playing follows game time and the
// clip's length, so it reads the same with or without a sound device (headless runs, a
// machine with no audio); with a device the mixer plays along. A source on an object
// that goes inactive stops, as does one that is destroyed.
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_switches.h"
#include "engine/audio/mixer.h"
#include "engine/core/component.h"

namespace qh {

class AudioSource : public Component {
  QH_TYPE(AudioSource)
 public:
  AudioSource();
  ~AudioSource() override;

  std::shared_ptr<AudioClip> clip;
  float volume = 1.0f;
  bool loop = false;
  bool mute = false;
  AudioBus bus = AudioBus::Effects;  // which of the player's switches silences it

  // What the mixer is told for a sound of this source: 0 when muted or switched off.
  float audibleVolume(float scale = 1.0f) const;

  // Starts clip from its beginning (restarting it if it was playing).
  void Play();
  // Stops clip and every one-shot of this source.
  void Stop();
  // Plays another clip over whatever plays; it ends by itself.
  void PlayOneShot(std::shared_ptr<AudioClip> shot, float volumeScale = 1.0f);
  // Clip or a one-shot still sounding.
  bool isPlaying() const;
  // Seconds into the clip (0 when it is not playing).
  float time() const;

  void Dump(nlohmann::json& out) const override;

  // The frame loop, once a frame while a device is open: pushes volume changes to the
  // mixer and stops the sources of inactive objects.
  static void SyncAll();

 private:
  struct Sound {
    std::shared_ptr<AudioClip> clip;
    double start = 0.0;
    bool loop = false;
    float scale = 1.0f;
    Mixer::Voice voice;
  };
  bool Sounding(const Sound& s, double now) const;
  void Prune() const;
  void Sync();

  mutable std::vector<Sound> sounds_;  // [0] is the clip when mainPlaying_
  mutable bool mainPlaying_ = false;
};

}  // namespace qh
