#pragma once
// The synthesised sounds as clips: each built once, on first use, and shared by every
// source that plays it. A clip has its name and length at once; its samples are made on a
// worker when a sound device is open, else at its first play (a headless run makes none).
#include <memory>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace qh::content {

// The clip of that name (see content/gen/sounds.cpp); null, with a log line, for a name
// the table does not have.
std::shared_ptr<AudioClip> SoundClip(std::string_view name);

// The game controller's clips, at the slots the sound table gives them: 0 cut,
// 1 congratulation, 2 level fanfare (unused), 3 a boss arrives, 4 the knife hits the desk.
std::vector<std::shared_ptr<AudioClip>> PlayAudioClips();

}  // namespace qh::content
