#pragma once
// The synthesised sounds as clips: each built once, on first use, and shared by every
// source that plays it. A clip has its name and length at once; its samples are made on a
// worker when a sound device is open, else at its first play (a headless run makes none).
#include <memory>
#include <vector>

#include "content/gen/sounds.h"
#include "engine/audio/audio_clip.h"

namespace qh::content {

// The clip of a row of the sound table (content/gen/sounds.cpp).
std::shared_ptr<AudioClip> SoundClip(gen::Sound sound);

// The game controller's clips, at the slots the sound table gives them: 0 cut,
// 1 congratulation, 2 level fanfare (unused), 3 a boss arrives, 4 the knife hits the desk.
std::vector<std::shared_ptr<AudioClip>> PlayAudioClips();

}  // namespace qh::content
