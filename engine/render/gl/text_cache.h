#pragma once
// Text laid out and kept as textures; the shapes come from the platform's font engine
// (text_raster.h). Text is laid out in frame-buffer pixels, so it
// is rasterised at the size it is shown and stays sharp at any window size. Runs are drawn
// white and tinted when drawn, so a label fading or changing colour reuses its textures;
// emoji are pieces of their own, drawn in their colours.
// Layouts and textures are cached by content and dropped after a while unused.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/render/gl/gl.h"
#include <glm/glm.hpp>

#include "engine/render/gl/text_raster.h"
#include "engine/ui/rich_text.h"

namespace qh::gl {

struct TextPiece {
  GLuint texture = 0;
  int width = 0, height = 0;  // frame-buffer pixels
  float x = 0, y = 0;         // top left: x from the line's start, y from the block's top
  int line = 0;
  int run = 0;                // index into the runs the layout was made from
  bool colour = false;        // emoji in their own colours: drawn untinted
  glm::vec4 uv{0.0f, 0.0f, 1.0f, 1.0f};  // the glyphs' part of the texture (top left, bottom right)
  glm::vec4 outlineUv{0.0f};             // their outline's part, in a layout made with one
};

struct TextLayout {
  std::vector<TextPiece> pieces;
  std::vector<float> lineWidths;
  std::vector<float> lineTops;
  std::vector<float> lineHeights;
  float height = 0;  // of the whole block
  float width = 0;   // of the widest line
  glm::ivec2 outline{0};  // frame-buffer pixels the outline reaches each way past the glyphs
  std::uint64_t lastUsed = 0;
};

class TextCache {
 public:
  TextCache();
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // False when no font could be opened (logged once); nothing is drawn then.
  bool ok() const { return raster_ != nullptr; }

  // Runs at `scale` frame-buffer pixels per reference pixel, wrapped at maxWidth
  // frame-buffer pixels (0: no wrapping). Null when there is no font. With an outline
  // (frame-buffer pixels each way), each piece's texture holds it too, below the glyphs:
  // the glyphs' coverage at the four diagonal offsets, laid over each other once here
  // rather than drawn four times a frame.
  const TextLayout* Layout(const std::vector<TextRun>& runs, float maxWidth, float lineSpacing, float scale,
                           glm::ivec2 outline = glm::ivec2(0));
  // Width of a string in frame-buffer pixels.
  float Measure(std::string_view utf8, int pixelSize, bool bold, bool italic);
  // Ascent-to-descent height of a font size (the caret's height).
  float FontHeight(int pixelSize, bool bold, bool italic);

  // Once a frame: frees what has not been used for a while.
  void EndFrame();
  int textureCount() const { return static_cast<int>(textures_.size()); }
  int layoutCount() const { return static_cast<int>(layouts_.size()); }

  static int PixelSize(int referenceSize, float scale);

 private:
  struct Texture {
    GLuint id = 0;
    int width = 0, height = 0;  // of the glyphs' part
    glm::vec4 uv{0.0f, 0.0f, 1.0f, 1.0f}, outlineUv{0.0f};
    std::uint64_t lastUsed = 0;
  };
  const Texture* Render(const std::string& text, int pixelSize, bool bold, bool italic, glm::ivec2 outline);
  FontMetrics Metrics(int pixelSize, bool bold, bool italic);

  std::unique_ptr<TextRaster> raster_;
  std::unordered_map<int, FontMetrics> metrics_;
  std::unordered_map<std::string, Texture> textures_;
  std::unordered_map<std::string, std::unique_ptr<TextLayout>> layouts_;
  std::uint64_t frame_ = 1;
};

}  // namespace qh::gl
