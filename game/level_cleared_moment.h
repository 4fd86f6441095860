#pragma once
// The moment a level's target is met: "Level cleared!" pops in over the desk with the
// next level's title under it, a ka-ching and a chord play, and the banner fades away
// before the next knife (or boss) arrives. Only a rise of the level index starts it, so
// a new game or the scene's start level never does.
#include <cstdint>
#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/ui/text.h"

class LevelClearedMoment : public qh::Behaviour {
  QH_TYPE(LevelClearedMoment)
 public:
  qh::Ref<qh::GameObject> banner;
  qh::Ref<qh::Text> next;  // "Next: " and the new level's title
  std::shared_ptr<qh::AudioClip> sound;
  float seconds = 1.5f;

  void Start() override;
  void Update() override;
  void Dump(nlohmann::json& out) const override;

  bool showing() const { return age_ >= 0.0f; }

 private:
  void Show(float alpha, float scale);
  std::int32_t level_ = -1;
  float age_ = -1.0f;  // seconds into the moment; negative when none runs
};
