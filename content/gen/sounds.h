#pragma once
// The game's sounds, synthesised: mono, 44.1 kHz, short, peaks at -3 dBFS, silent at
// both ends. One table in sounds.cpp lists them; the clips, the tests, the art dump and
// the benchmarks all read it, so a new sound is its generator and its row there.
#include <cstddef>
#include <span>
#include <string_view>

#include "engine/audio/sound_data.h"

namespace qh::gen {

// Every sound, as code names it: its row of the table (its index in SoundKinds()).
enum class Sound {
  Cut, Congratulation, LevelFanfare, BossComes, KnifeOnDesk, GrabSwish, ButtonClick, KnifeWhoosh, LevelCleared,
  CutSlash,
};

struct SoundKind {
  Sound sound;
  std::string_view name;  // the clip's name
  float seconds = 0.0f;   // its length, known without making it
  SoundData (*make)(float seconds);
  int playSlot = -1;  // its index in play's clip list (GameManager::AudioClip); -1: not in it

  SoundData Make() const { return make(seconds); }
  // The number of samples Make gives.
  std::size_t Frames() const;
};

std::span<const SoundKind> SoundKinds();
const SoundKind& KindOf(Sound sound);

}  // namespace qh::gen
