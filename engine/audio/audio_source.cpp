/*
 * Tracks the sounds of each source by game time and mirrors them to mixer voices. Play and
 * PlayOneShot add a sound with its start time, and Prune drops those that have ended. Queries and
 * playing calls prune first, so their answers are current without a callback from the mixer. A
 * registry of all sources lets SyncAll reach them once a frame.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/time.h"

namespace qh {
namespace {
std::vector<AudioSource*>& Registry() {
  static std::vector<AudioSource*> sources;
  return sources;
}
}  // namespace

AudioSource::AudioSource() { Registry().push_back(this); }

AudioSource::~AudioSource() {
  for (const Sound& s : sounds_) Mixer::Stop(s.voice);
  std::erase(Registry(), this);
}

// A sound started at 2.0 with a length of 1.5 counts until just before 3.5. A loop has no end, but
// one of zero length counts as finished.
bool AudioSource::Sounding(const Sound& s, double now) const {
  if (!s.clip) return false;
  if (s.loop) return s.clip->length() > 0.0f;
  return now < s.start + s.clip->length();
}

// Drops finished sounds; an inactive object silences everything.
void AudioSource::Prune() const {
  const bool active = gameObject().activeInHierarchy();
  const double now = Time::timeAsDouble();
  for (size_t i = 0; i < sounds_.size();) {
    if (active && Sounding(sounds_[i], now)) {
      ++i;
      continue;
    }
    Mixer::Stop(sounds_[i].voice);
    // Clearing the flag matters because a one-shot may now move into slot 0 and must not be taken
    // for the main clip.
    if (i == 0 && mainPlaying_) mainPlaying_ = false;
    sounds_.erase(sounds_.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

float AudioSource::audibleVolume(float scale) const {
  return mute || !AudioSwitches::IsOn(bus) ? 0.0f : volume * scale;
}

void AudioSource::Play() {
  Prune();
  // Only the main sound is replaced; one-shots play on. This happens before the clip check, so
  // Play with a null clip still ends the previous one.
  if (mainPlaying_) {
    Mixer::Stop(sounds_.front().voice);
    sounds_.erase(sounds_.begin());
    mainPlaying_ = false;
  }
  if (!clip || !gameObject().activeInHierarchy()) return;
  Sound s{clip, Time::timeAsDouble(), loop, 1.0f, Mixer::Play(clip, audibleVolume(), loop)};
  // Goes to the front, since slot 0 is the main sound whenever mainPlaying_ is set.
  sounds_.insert(sounds_.begin(), std::move(s));
  mainPlaying_ = true;
}

void AudioSource::Stop() {
  for (const Sound& s : sounds_) Mixer::Stop(s.voice);
  sounds_.clear();
  mainPlaying_ = false;
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> shot, float volumeScale) {
  Prune();
  if (!shot || !gameObject().activeInHierarchy()) return;
  Sound s{shot, Time::timeAsDouble(), false, volumeScale, Mixer::Play(shot, audibleVolume(volumeScale), false)};
  sounds_.push_back(std::move(s));
}

bool AudioSource::isPlaying() const {
  Prune();
  return !sounds_.empty();
}

float AudioSource::time() const {
  Prune();
  if (!mainPlaying_) return 0.0f;
  const Sound& s = sounds_.front();
  const double t = Time::timeAsDouble() - s.start;
  const float len = s.clip->length();
  // A loop reports its position within the current pass: length 2, started 5 seconds ago, gives 1.
  return s.loop && len > 0.0f ? static_cast<float>(std::fmod(t, static_cast<double>(len))) : static_cast<float>(t);
}

void AudioSource::Sync() {
  Prune();
  // Uses each sound's own scale, so one-shots keep their relative loudness when volume, mute or a
  // switch changes.
  for (const Sound& s : sounds_) Mixer::SetVolume(s.voice, audibleVolume(s.scale));
}

void AudioSource::SyncAll() {
  // Copied: a sync never adds sources, but stay safe should one be destroyed meanwhile.
  const std::vector<AudioSource*> all = Registry();
  for (AudioSource* s : all)
    if (s->alive()) s->Sync();
}

void AudioSource::Dump(nlohmann::json& out) const {
  out["clip"] = clip ? clip->name() : std::string();
  out["volume"] = volume;
  out["loop"] = loop;
  out["bus"] = bus == AudioBus::Music ? "music" : "effects";
  out["audible"] = audibleVolume() > 0.0f;
  out["playing"] = isPlaying();
}

}  // namespace qh
