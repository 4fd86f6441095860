#pragma once
// Contact sheets of generated art, written out with WritePng (engine/image/png_file.h).
#include <vector>

#include "engine/image/image.h"
#include "engine/image/png_file.h"

namespace qh::gen {

// Lays pictures out on a grid of cells, each centred in its cell on the background.
Image ContactSheet(const std::vector<Image>& images, int columns, int cellWidth, int cellHeight,
                   unsigned backgroundRgb = 0x30343a);

}  // namespace qh::gen
