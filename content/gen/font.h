#pragma once
// A tiny stroke font (digits, a few capitals, '+', '$') for numbers painted into
// textures: banknote denominations, icons. Glyphs are polylines and arcs on a 4 x 6 grid.
#include <glm/glm.hpp>
#include <string_view>

#include "content/gen/canvas.h"

namespace qh::gen {

// Width of text drawn `height` pixels tall.
float StrokeTextWidth(std::string_view text, float height);
// Draws text with its top-left corner at `topLeft`; characters without a glyph leave a gap.
void DrawStrokeText(Canvas& canvas, std::string_view text, glm::vec2 topLeft, float height, float strokeWidth,
                    glm::vec4 colour);
// Same, centred on a point.
void DrawStrokeTextCentred(Canvas& canvas, std::string_view text, glm::vec2 centre, float height, float strokeWidth,
                           glm::vec4 colour);

}  // namespace qh::gen
