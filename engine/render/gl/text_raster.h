#pragma once
// The font engine behind the text cache: measures runs and rasterises them, white on
// transparent, at a size in frame-buffer pixels; emoji come in their own colours. The
// desktop opens a font file with SDL2_ttf and finds fallback faces for what it lacks
// (ttf_raster.cpp); the browser draws with its own fonts on a 2D canvas
// (web/canvas_raster.cpp), so every script and emoji the phone knows shows.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qh::gl {

struct FontMetrics {
  float ascent = 0;    // above the baseline
  float descent = 0;   // below the baseline, positive
  float lineSkip = 0;  // baseline to baseline
  float height = 0;    // ascent to descent (a caret's height)
};

// Bytes of a text that are all coloured glyphs (emoji, drawn untinted) or all not.
struct TextSpan {
  size_t begin = 0, end = 0;
  bool colour = false;
};

struct TextBitmap {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // rows top first, tightly packed
};

class TextRaster {
 public:
  virtual ~TextRaster() = default;
  // Where the shapes come from, for messages.
  virtual const std::string& source() const = 0;
  virtual float Measure(std::string_view utf8, int px, bool bold, bool italic) = 0;
  virtual FontMetrics Metrics(int px, bool bold, bool italic) = 0;
  // The run's box is as wide as Measure says and Metrics(...).height tall. Measure is
  // additive over the spans below, so a piece drawn per span lines up with a caret.
  virtual bool Render(const std::string& utf8, int px, bool bold, bool italic, TextBitmap& out) = 0;
  // Where the text changes between coloured and tintable glyphs, in order.
  virtual std::vector<TextSpan> Spans(std::string_view utf8) { return {TextSpan{0, utf8.size(), false}}; }
};

// Null, with the reason logged, when there is no font to draw with.
std::unique_ptr<TextRaster> CreateTextRaster();

}  // namespace qh::gl
