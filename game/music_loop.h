#pragma once
// A scene's music: one loop on its object's source, on the music bus, started once its
// clip has been composed (a short fade in) and kept under the effects; with no sound
// device it is never composed. It plays on
// through level changes, restarts and game over. Under the pause panel it sinks to a
// murmur (the panel's music switch can still be heard to work); under a full-screen ad it
// falls silent, the ad having the speaker; each change is a short fade, not a click. The
// player's "MusicOn" switch acts in the engine, at once.
#include <functional>
#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/behaviour.h"
#include "engine/core/object.h"

class MusicLoop : public qh::Behaviour {
  QH_TYPE(MusicLoop)
 public:
  // The loop; null until it has been composed (asked again every frame till then).
  std::function<std::shared_ptr<qh::AudioClip>()> clip;
  float volume = 0.35f;       // while the scene runs
  float pausedShare = 0.35f;  // of that, while the scene is paused under the pause panel
  float fadeSeconds = 0.25f;  // from silence to full and back

  void Awake() override;
  // OnGUI runs every frame, paused or not: the music follows the pause at once.
  void OnGUI() override;
  void Dump(nlohmann::json& out) const override;

  float level() const { return level_; }

 private:
  void Ask();
  float Target() const;
  qh::Ref<qh::AudioSource> source_;
  float level_ = 0.0f;
};
