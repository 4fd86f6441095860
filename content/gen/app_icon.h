#pragma once
// The icon a phone shows for the installed browser game: the base hand reaching for a gold
// coin on the game's dark wood colour, filling the square (safe for round and squircle masks).
#include "engine/image/image.h"

namespace qh::gen {

Image MakeAppIcon(int size);

}  // namespace qh::gen
