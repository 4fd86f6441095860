/*
 * Shows a timed banner when the game's level index rises. Update compares the index with the one
 * it saw last, restarts the clock on a rise, and turns the clock into opacity and size, which Show
 * applies.
 */
#include "game/level_cleared_moment.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/audio/audio_source.h"
#include "engine/core/det_math.h"
#include "engine/core/time.h"
#include "engine/ui/canvas_group.h"
#include "game/game_manager.h"

void LevelClearedMoment::Start() {
  if (banner) banner->SetActive(false);
}

void LevelClearedMoment::Show(float alpha, float scale) {
  if (!banner) return;
  auto* group = banner->GetComponent<qh::CanvasGroup>();
  if (!group) group = banner->AddComponent<qh::CanvasGroup>();
  group->alpha = alpha;
  group->interactable = false;
  group->blocksRaycasts = false;
  banner->transform.localScale = glm::vec3(scale, scale, 1.0f);
}

void LevelClearedMoment::Update() {
  const GameManager* gm = GameManager::_instance.get();
  if (!gm) return;
  // level_ is -1 until the first pass, which only adopts the current level, so a scene starting
  // above level 0 shows nothing.
  if (level_ >= 0 && gm->currentLevel > level_) {
    age_ = 0.0f;
    if (next && gm->LevelMeshPro) next->text = "Next: " + gm->LevelMeshPro->text;
    if (banner) banner->SetActive(true);
    if (auto* source = gameObject().GetComponent<qh::AudioSource>(); source && sound) {
      source->clip = sound;
      source->Play();
    }
  } else if (gm->currentLevel < level_ && age_ >= 0.0f) {
    // The clock step below then finds the time used up and hides the banner in this same frame.
    age_ = seconds;  // a new game: the moment is over
  }
  level_ = gm->currentLevel;
  if (age_ < 0.0f) return;

  age_ += qh::Time::deltaTime();
  if (age_ >= seconds) {
    age_ = -1.0f;
    if (banner) banner->SetActive(false);
    return;
  }
  // Pops in with a little overshoot, holds, then fades as it lifts away.
  const float in = std::clamp(age_ / 0.25f, 0.0f, 1.0f);
  const float out = std::clamp((seconds - age_) / 0.35f, 0.0f, 1.0f);
  // With the default seconds, scale runs from 0.6 through 0.92 at in = 0.5 to 1.0 at in = 1, then
  // grows toward 1.08 as out falls to 0.
  const float scale = 0.6f + 0.4f * in + 0.12f * qh::dmath::sin(3.14159f * in) + 0.08f * (1.0f - out);
  Show(std::min(in * 1.5f, 1.0f) * out, scale);
}

void LevelClearedMoment::Dump(nlohmann::json& out) const {
  out["showing"] = showing();
  out["age"] = age_;
}
