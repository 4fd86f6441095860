#pragma once
// Art the game draws in software, kept in the player's data folder once drawn, so that a
// later start reads it rather than drawing it again before its first frame. Kept per
// build of the game, since a new build may draw differently: the first use in a start
// clears what other builds left. Without a data folder (or in the browser) it is drawn.
#include <functional>
#include <string>

#include "engine/image/image.h"

namespace qh::content {

// The picture stored under key (letters, digits, '-', '_'), else make()'s, then stored.
// Safe from any thread; a damaged file is drawn again.
Image Baked(const std::string& key, const std::function<Image()>& make);

// Unless the picture under key is stored already, starts drawing (and storing) it on a
// worker; the next Baked() of that key takes the worker's picture, waiting for it if need
// be, rather than drawing it again. For what a first start's first frame shows, begun
// before the window opens so that the drawing runs beside it.
void BakeAhead(const std::string& key, std::function<Image()> make);

}  // namespace qh::content
