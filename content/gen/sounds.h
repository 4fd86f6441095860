#pragma once
// The game's sounds, synthesised: mono, 44.1 kHz, short, peaks at -3 dBFS, silent at
// both ends.
#include "engine/audio/sound_data.h"

namespace qh::gen {

SoundData MakeGrabSwish();     // paper swish of a grabbed note
SoundData MakeKnifeOnDesk();   // thunk and a short metallic ring
SoundData MakeCut();           // wet slice with a low thud
SoundData MakeBossSting();     // brass chord sting
SoundData MakeLevelFanfare();  // short rising arpeggio
SoundData MakeButtonClick();
SoundData MakeCongratulation();  // little jingle for a record

}  // namespace qh::gen
