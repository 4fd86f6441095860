/*
 * Plays one named clip at a time on a game object. Play looks the clip up, rewinds and binds its
 * tracks; each Step then advances the time, writes the pose, fires the events passed and stops a
 * finished non-looping clip. Construction and destruction keep the player in the shared live list.
 */
#include "engine/anim/animation.h"

#include <nlohmann/json.hpp>

#include "engine/anim/anim_registry.h"
#include "engine/anim/clip_binding.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace qh {


Animation::Animation() : bindings_(std::make_unique<anim::ClipBindings>()) { anim::Animations().Add(this); }

Animation::~Animation() { anim::Animations().Remove(this); }

// The default clip wins over an entry of the same name in clips.
const AnimationClip* Animation::Find(std::string_view clipName) const {
  if (clip && clip->name == clipName) return clip.get();
  for (auto& c : clips)
    if (c && c->name == clipName) return c.get();
  return nullptr;
}

bool Animation::Play() {
  if (!clip) {
    Debug::LogWarning("Animation.Play on '" + gameObject().name + "': no default clip");
    return false;
  }
  return Play(clip->name);
}

bool Animation::Play(std::string_view clipName) {
  const AnimationClip* found = Find(clipName);
  if (!found) {
    Debug::LogWarning("Animation.Play on '" + gameObject().name + "': no clip '" + std::string(clipName) + "'");
    return false;
  }
  // Takes shared ownership of the clip found, so it outlives later edits to clips while it plays.
  std::shared_ptr<const AnimationClip> keep;
  if (clip.get() == found) keep = clip;
  for (auto& c : clips)
    if (c.get() == found) keep = c;
  playing_ = keep;
  time_ = 0.0f;
  fresh_ = true;
  bindings_->Bind(gameObject(), {found}, "Animation");
  return true;
}

void Animation::Stop() {
  playing_.reset();
  time_ = 0.0f;
  fresh_ = false;
}

bool Animation::IsPlaying(std::string_view clipName) const { return playing_ && playing_->name == clipName; }

void Animation::Step(float dt) {
  if (!playing_) return;
  auto clipNow = playing_;
  const double before = time_;
  time_ += dt * speed;
  // Length 0.25 without looping, dt 0.1: the third step reaches 0.3, samples the pose at 0.25 and
  // then stops.
  bindings_->Sample(0, anim::ClipTime(*clipNow, time_));
  const bool fresh = fresh_;
  // Cleared before the events fire, so a Play made by a handler sets it again and the stop test
  // below sees the restart.
  fresh_ = false;
  if (!anim::FireEvents(gameObject(), *clipNow, before, time_, fresh)) return;
  // Finished (and nothing restarted it from an event): stop after the last pose.
  if (playing_ == clipNow && !fresh_ && !clipNow->loop && time_ >= clipNow->length) Stop();
}

void Animation::OnEnable() {
  if (playAutomatically && clip) Play();
}

void Animation::OnDisable() { Stop(); }

void Animation::Dump(nlohmann::json& out) const {
  out["clip"] = playing_ ? nlohmann::json(playing_->name) : nlohmann::json(nullptr);
  out["isPlaying"] = isPlaying();
}

}  // namespace qh
