/*
 * Marks the grid cells that the given rectangles touch, then sweeps the grid from the bottom row
 * up, joining marked cells into runs and stacking equal runs of adjacent rows into one rectangle.
 */
#include "engine/render/gl/screen_rects.h"

#include <algorithm>

namespace qh::gl {

std::vector<ScreenRect> CoverRects(const std::vector<ScreenRect>& rects, const ScreenRect& bounds, int cell) {
  std::vector<ScreenRect> out;
  if (cell <= 0 || bounds.width <= 0 || bounds.height <= 0) return out;
  // Rounded up so that a partial cell at the far edge counts: 100 pixels in cells of 16 make 7
  // columns.
  const int cols = (bounds.width + cell - 1) / cell, rows = (bounds.height + cell - 1) / cell;
  std::vector<char> marked(static_cast<size_t>(cols) * rows, 0);
  for (const ScreenRect& r : rects) {
    const GLint x0 = std::max(r.x, bounds.x) - bounds.x, y0 = std::max(r.y, bounds.y) - bounds.y;
    const GLint x1 = std::min(r.x + r.width, bounds.x + bounds.width) - bounds.x;
    const GLint y1 = std::min(r.y + r.height, bounds.y + bounds.height) - bounds.y;
    // An empty overlap could still mark a cell: with x0 = x1 = 0, (x1 - 1) / cell rounds to 0.
    if (x1 <= x0 || y1 <= y0) continue;
    for (int cy = y0 / cell; cy <= (y1 - 1) / cell; ++cy)
      for (int cx = x0 / cell; cx <= (x1 - 1) / cell; ++cx) marked[static_cast<size_t>(cy) * cols + cx] = 1;
  }
  // Runs of marked cells along each row; a run the row below had alike grows upwards.
  struct Run {
    int from, to;  // cells [from, to)
    size_t rect;
  };
  std::vector<Run> below, here;
  for (int cy = 0; cy < rows; ++cy) {
    here.clear();
    for (int cx = 0; cx < cols;) {
      if (!marked[static_cast<size_t>(cy) * cols + cx]) {
        ++cx;
        continue;
      }
      const int from = cx;
      while (cx < cols && marked[static_cast<size_t>(cy) * cols + cx]) ++cx;
      // A wider or narrower run starts a new rectangle, so none takes in unmarked cells.
      auto same = std::find_if(below.begin(), below.end(), [&](const Run& b) { return b.from == from && b.to == cx; });
      if (same != below.end()) {
        here.push_back({from, cx, same->rect});
      } else {
        here.push_back({from, cx, out.size()});
        out.push_back({bounds.x + from * cell, bounds.y + cy * cell, (cx - from) * cell, 0});
      }
    }
    // Begun at cell row 2 and reaching row 4, with cells of 16: 80 - 32 = 48.
    for (const Run& r : here) out[r.rect].height = (cy + 1) * cell - (out[r.rect].y - bounds.y);
    // A row without marks leaves `below` empty, so no rectangle resumes above a gap.
    std::swap(below, here);
  }
  // The last cells stop at the bounds' edge.
  for (ScreenRect& r : out) {
    r.width = std::min(r.width, bounds.x + bounds.width - r.x);
    r.height = std::min(r.height, bounds.y + bounds.height - r.y);
  }
  return out;
}

}  // namespace qh::gl
