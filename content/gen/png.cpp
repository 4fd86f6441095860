/*
 * Builds one opaque sheet in two passes: the checkered background fills it first, then the
 * pictures are alpha-blended over it, left to right and top to bottom in list order.
 */
#include "content/gen/png.h"

#include <algorithm>

namespace qh::gen {

Image ContactSheet(const std::vector<Image>& images, int columns, int cellWidth, int cellHeight, unsigned bg) {
  columns = std::max(1, columns);
  // The division rounds up: 7 images in 3 columns give (7 + 2) / 3 = 3 rows. An empty list still
  // gives one blank row.
  const int rows = std::max(1, static_cast<int>((images.size() + columns - 1) / columns));
  Image sheet(columns * cellWidth, rows * cellHeight);
  const std::uint8_t br = (bg >> 16) & 0xff, bgG = (bg >> 8) & 0xff, bb = bg & 0xff;
  for (int y = 0; y < sheet.height; ++y) {
    for (int x = 0; x < sheet.width; ++x) {
      std::uint8_t* p = sheet.at(x, y);
      // Checker shows transparency.
      const bool dark = ((x / 8) + (y / 8)) % 2 == 0;
      p[0] = static_cast<std::uint8_t>(br + (dark ? 0 : 12));
      p[1] = static_cast<std::uint8_t>(bgG + (dark ? 0 : 12));
      p[2] = static_cast<std::uint8_t>(bb + (dark ? 0 : 12));
      p[3] = 255;
    }
  }
  for (size_t i = 0; i < images.size(); ++i) {
    const Image& img = images[i];
    const int cx = static_cast<int>(i % columns) * cellWidth, cy = static_cast<int>(i / columns) * cellHeight;
    const int ox = cx + (cellWidth - img.width) / 2, oy = cy + (cellHeight - img.height) / 2;
    for (int y = 0; y < img.height; ++y) {
      for (int x = 0; x < img.width; ++x) {
        const int sx = ox + x, sy = oy + y;
        // A picture larger than its cell starts outside it, so the overhang is cropped here
        // instead of covering a neighbour or leaving the sheet.
        if (sx < cx || sy < cy || sx >= cx + cellWidth || sy >= cy + cellHeight) continue;
        const std::uint8_t* s = img.at(x, y);
        std::uint8_t* d = sheet.at(sx, sy);
        const int a = s[3];
        // Adding 127 rounds to nearest: 255 at alpha 128 over 48 gives 152.
        for (int k = 0; k < 3; ++k) d[k] = static_cast<std::uint8_t>((s[k] * a + d[k] * (255 - a) + 127) / 255);
      }
    }
  }
  return sheet;
}

}  // namespace qh::gen
