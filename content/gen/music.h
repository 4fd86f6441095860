#pragma once
// The game's music: one short loop per screen, synthesised like the sounds (mono,
// 44.1 kHz). Each loop is written round a circle, so the notes still ringing at its end
// carry on at its start: played over and over it has no seam and no click. A loop is a
// few seconds long and costs tens of milliseconds to compose, so it is made off the first
// frame (content/music_clips.h) and kept; a page without threads composes it a part at a
// time over several frames.
#include <chrono>
#include <memory>
#include <span>
#include <string_view>

#include "engine/audio/sound_data.h"

namespace qh::gen {

class Score;

struct MusicKind {
  std::string_view name;  // the clip's name
  int samplesPerBeat;     // the tempo, a whole number of samples a beat
  int beats;              // the loop's length
  void (*score)(Score&);  // writes the parts
};

std::span<const MusicKind> MusicKinds();
// The row of that name, or null.
const MusicKind* FindMusicKind(std::string_view name);

// A loop being composed, one part at a time (each a few milliseconds of work).
class Composition {
 public:
  explicit Composition(const MusicKind& kind);
  ~Composition();
  // Writes parts, at least one, until `budget` has passed; true once all are written.
  bool Step(std::chrono::steady_clock::duration budget);
  // The finished loop (writing what is left first).
  SoundData Take();

 private:
  std::unique_ptr<Score> score_;
};

// The whole loop at once.
SoundData Compose(const MusicKind& kind);

}  // namespace qh::gen
