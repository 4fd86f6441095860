/*
 * Turns text into strokes on a canvas: each character is looked up in a table of tiny stroke
 * programs, whose numbers are parsed at draw time, scaled from a 4 x 6 grid to pixels and stroked
 * as polylines. Measuring and drawing share one advance of 5.4 grid units, so centred text relies
 * on both using the same figure. Nothing is cached between calls.
 */
#include "content/gen/font.h"

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

namespace qh::gen {

namespace {

// Strokes separated by ';'. "L x,y x,y ..." is a polyline; "A cx,cy,rx,ry,a0,a1" an arc in
// degrees, 0 pointing right and 90 pointing down (y grows downward).
struct Glyph {
  char c;
  const char* strokes;
};

// An arc sweeps straight from a0 to a1, so an angle past 360 keeps the direction: 190 to 450 in
// '3' passes the right side and ends at the bottom. A falling range runs the other way, as 180 to
// 0 does in 'U'.
constexpr Glyph kGlyphs[] = {
    {'0', "A2,3,1.9,3,0,360"},
    {'1', "L0.9,1.1 2.2,0 2.2,6;L0.9,6 3.5,6"},
    {'2', "A2,1.9,1.9,1.9,175,385;L3.75,2.6 0.1,6 4,6"},
    {'3', "A2,1.5,1.8,1.5,190,450;A2,4.4,1.95,1.6,270,530"},
    {'4', "L3,6 3,0 0,4.2 4,4.2"},
    {'5', "L3.7,0 0.6,0 0.35,2.7;A2,4.1,1.9,1.9,228,510"},
    {'6', "A2,4.1,1.9,1.9,0,360;L3.5,0.5 2.5,0 1.4,0.3 0.5,1.4 0.1,3 0.1,4.1"},
    {'7', "L0,0 4,0 1.5,6"},
    {'8', "A2,1.5,1.6,1.5,0,360;A2,4.35,1.9,1.65,0,360"},
    {'9', "A2,1.9,1.9,1.9,0,360;L3.9,1.9 3.9,3 3.5,4.6 2.6,5.7 1.5,6 0.5,5.5"},
    {'+', "L2,1.2 2,4.8;L0.2,3 3.8,3"},
    {'-', "L0.4,3 3.6,3"},
    {'$', "A2,1.9,1.8,1.2,330,540;A2,4.1,1.8,1.2,150,360;L2,-0.2 2,6.2"},
    {'x', "L0.4,2 3.6,6;L3.6,2 0.4,6"},
    {'A', "L0,6 2,0 4,6;L0.7,4 3.3,4"},
    {'B', "L0,0 0,6 2.7,6;L0,0 2.4,0;L0,2.9 2.6,2.9;A2.4,1.45,1.4,1.45,270,450;A2.7,4.45,1.3,1.55,270,450"},
    {'C', "A2.2,3,2.1,3,40,320"},
    {'D', "L0,0 0,6 1.8,6;L0,0 1.8,0;A1.8,3,2.1,3,270,450"},
    {'E', "L4,0 0,0 0,6 4,6;L0,3 3,3"},
    {'H', "L0,0 0,6;L4,0 4,6;L0,3 4,3"},
    {'I', "L2,0 2,6;L0.8,0 3.2,0;L0.8,6 3.2,6"},
    {'K', "L0,0 0,6;L4,0 0,3.8;L1.3,2.8 4,6"},
    {'N', "L0,6 0,0 4,6 4,0"},
    {'O', "A2,3,2,3,0,360"},
    {'Q', "A2,3,2,3,0,360;L2.6,4.4 4,6.2"},
    {'S', "A2,1.55,1.9,1.55,340,540;A2,4.45,1.9,1.55,160,360;L0.35,2.2 3.65,3.8"},
    {'T', "L0,0 4,0;L2,0 2,6"},
    {'U', "L0,0 0,4;A2,4,2,2,180,0;L4,4 4,0"},
    {'V', "L0,0 2,6 4,0"},
};

// Matching is case-sensitive and works on single bytes; 'x' is the one lower-case letter in the
// table.
const char* Find(char c) {
  for (const auto& g : kGlyphs) {
    if (g.c == c) return g.strokes;
  }
  return nullptr;
}

std::vector<float> Numbers(const std::string& s) {
  std::vector<float> out;
  const char* p = s.c_str();
  while (*p) {
    char* end = nullptr;
    const float v = std::strtof(p, &end);
    // No number starts here, so step over one character, such as a comma. Without the step the
    // loop would never end.
    if (end == p) {
      ++p;
      continue;
    }
    out.push_back(v);
    p = end;
  }
  return out;
}

void DrawGlyph(Canvas& canvas, const char* strokes, glm::vec2 origin, float scale, float width, glm::vec4 colour) {
  const std::string all(strokes);
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find(';', start);
    if (end == std::string::npos) end = all.size();
    const std::string stroke = all.substr(start, end - start);
    // Move on before the empty-stroke check, or its continue would repeat the same position.
    start = end + 1;
    if (stroke.empty()) continue;
    const std::vector<float> v = Numbers(stroke.substr(1));
    std::vector<glm::vec2> pts;
    if (stroke[0] == 'A' && v.size() == 6) {
      const float a0 = v[4] * std::numbers::pi_v<float> / 180.0f, a1 = v[5] * std::numbers::pi_v<float> / 180.0f;
      // About one step per 0.2 radian, at least 6: a full circle gets 31 segments. The absolute
      // value keeps falling sweeps from dropping to the minimum.
      const int steps = std::max(6, static_cast<int>(std::abs(a1 - a0) / 0.2f));
      for (int i = 0; i <= steps; ++i) {
        const float a = a0 + (a1 - a0) * i / steps;
        pts.push_back(origin + scale * glm::vec2(v[0] + v[2] * std::cos(a), v[1] + v[3] * std::sin(a)));
      }
    } else {
      for (size_t i = 0; i + 1 < v.size(); i += 2) pts.push_back(origin + scale * glm::vec2(v[i], v[i + 1]));
    }
    canvas.StrokePolyline(pts, width, colour);
  }
}

}  // namespace

float StrokeTextWidth(std::string_view text, float height) {
  if (text.empty()) return 0.0f;
  const float scale = height / 6.0f;
  // The last character has no gap after it, hence the 1.4 taken off: three characters at height 60
  // give 10 * (16.2 - 1.4) = 148.
  return scale * (5.4f * static_cast<float>(text.size()) - 1.4f);
}

void DrawStrokeText(Canvas& canvas, std::string_view text, glm::vec2 topLeft, float height, float strokeWidth,
                    glm::vec4 colour) {
  const float scale = height / 6.0f;
  // Inset by half a stroke so the ink stays inside the box asked for.
  const float inset = 0.5f * strokeWidth;
  // Glyphs shrink by the stroke width while the advance keeps the full scale. At height 60 and
  // stroke 6, a 6-unit glyph spans 54 pixels plus 3 of ink at each end. The stroke must stay
  // thinner than the height.
  const float inner = (height - strokeWidth) / 6.0f;
  glm::vec2 at = topLeft + glm::vec2(inset);
  for (char c : text) {
    if (const char* g = Find(c)) DrawGlyph(canvas, g, at, inner, strokeWidth, colour);
    at.x += 5.4f * scale;
  }
}

void DrawStrokeTextCentred(Canvas& canvas, std::string_view text, glm::vec2 centre, float height, float strokeWidth,
                           glm::vec4 colour) {
  const float w = StrokeTextWidth(text, height);
  DrawStrokeText(canvas, text, centre - glm::vec2(0.5f * w, 0.5f * height), height, strokeWidth, colour);
}

}  // namespace qh::gen
