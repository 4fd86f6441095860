#pragma once
// A holder of clips set in the scene; publishes itself for whoever wants them.
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

class AudioController : public qh::Behaviour {
  QH_TYPE(AudioController)
 public:
  std::vector<std::shared_ptr<qh::AudioClip>> AudioClips;
  qh::Ref<qh::GameObject> go;
  static inline qh::Ref<AudioController> _instance;

  void Start() override;
};
