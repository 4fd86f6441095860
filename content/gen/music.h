#pragma once
// The game's music: one short loop per screen, synthesised like the sounds (mono,
// 44.1 kHz). Each loop is written round a circle, so the notes still ringing at its end
// carry on at its start: played over and over it has no seam and no click. A loop is a
// few seconds long and costs some milliseconds to compose, so it is made off the first
// frame (content/music_clips.h) and kept.
#include <span>
#include <string_view>

#include "engine/audio/sound_data.h"

namespace qh::gen {

struct MusicKind {
  std::string_view name;  // the clip's name
  SoundData (*make)();
};

std::span<const MusicKind> MusicKinds();
// The row of that name, or null.
const MusicKind* FindMusicKind(std::string_view name);

}  // namespace qh::gen
