#pragma once
// On a knife: makes the wind-up impossible to miss. As the blade starts to lift it
// whooshes, a mark appears on the desk where it will land and grows until the strike, and
// a glint flashes on the edge at the top of the lift. The mark goes once the blade is
// down; nothing here touches the strike cycle itself.
#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

class StrikeWarning : public qh::Behaviour {
  QH_TYPE(StrikeWarning)
 public:
  std::shared_ptr<qh::AudioClip> whoosh;
  qh::Ref<qh::GameObject> mark;   // flat on the desk under the blade's line
  qh::Ref<qh::GameObject> glint;  // on the edge, moves with the blade
  float growSeconds = 0.9f;       // from the start of the wind-up to the full mark
  float markVolume = 0.8f;

  void Start() override;
  void Update() override;
  void Dump(nlohmann::json& out) const override;

 private:
  void ShowMark(float grown);
  std::string last_;
  float sinceReady_ = 0.0f;
  float sinceCut_ = 0.0f;
  bool warning_ = false;
};
