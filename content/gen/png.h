#pragma once
// Writing pictures out, for looking at generated art and for committed previews.
#include <string>
#include <vector>

#include "engine/image/image.h"

namespace qh::gen {

// Returns false (and logs why) when the file cannot be written.
bool WritePng(const Image& image, const std::string& path);

// Lays pictures out on a grid of cells, each centred in its cell on the background.
Image ContactSheet(const std::vector<Image>& images, int columns, int cellWidth, int cellHeight,
                   unsigned backgroundRgb = 0x30343a);

}  // namespace qh::gen
