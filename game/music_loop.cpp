#include "game/music_loop.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/ads/house_network.h"
#include "engine/audio/mixer.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/pause.h"
#include "engine/core/time.h"

void MusicLoop::Awake() {
  source_ = gameObject().GetComponent<qh::AudioSource>();
  if (!source_) {
    qh::Debug::LogError("MusicLoop on \"" + gameObject().name + "\" has no AudioSource: no music");
    return;
  }
  source_->bus = qh::AudioBus::Music;
  source_->loop = true;
  source_->volume = 0.0f;
  Ask();
}

// Without a sound device (headless runs, a machine with none) nothing would hear the
// loop, so it is never composed. Asked in Awake, it is composed while the scene builds
// and draws its first frame, and while the device is still opening.
void MusicLoop::Ask() {
  if (!source_->clip && clip && (qh::Mixer::isOpen() || qh::Mixer::isOpening())) source_->clip = clip();
}

float MusicLoop::Target() const {
  if (qh::ads::HouseAds::FullScreenShowing()) return 0.0f;
  return qh::IsScenePaused() ? volume * pausedShare : volume;
}

void MusicLoop::OnGUI() {
  if (!source_) return;
  Ask();
  // A loop started before its device is open would keep time unheard for good.
  if (!source_->clip || !qh::Mixer::isOpen()) return;
  if (!source_->isPlaying()) {
    level_ = 0.0f;
    source_->Play();
  }
  const float step = fadeSeconds > 0.0f ? qh::Time::unscaledDeltaTime() * volume / fadeSeconds : volume;
  const float target = Target();
  level_ = level_ < target ? std::min(target, level_ + step) : std::max(target, level_ - step);
  source_->volume = level_;
}

void MusicLoop::Dump(nlohmann::json& out) const {
  out["tune"] = source_ && source_->clip ? source_->clip->name() : std::string();
  out["level"] = level_;
}
