#pragma once
// Draws the interface: rectangles (plain, textured, rounded, radially filled) and laid-out
// text, in reference pixels (540x960, y down) mapped onto the letterboxed viewport.
// Quads are batched until the texture, the clip rectangle or the kind of edge changes.
#include <string>
#include <vector>

#include "engine/render/gl/gl.h"
#include <glm/glm.hpp>

#include "engine/core/color.h"
#include "engine/render/gl/program.h"
#include "engine/render/gl/text_cache.h"
#include "engine/ui/viewport.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace qh::gl {

struct UiQuad {
  UIRect rect;                                 // reference pixels
  glm::vec4 uv{0.0f, 0.0f, 1.0f, 1.0f};        // u,v at the top-left corner, then bottom-right
  Color color = Colors::White;
  Color bottomColor = Colors::White;           // times `color` along the bottom edge
  GLuint texture = 0;                          // 0: plain colour
  float radius = 0.0f;                         // rounded corners, reference pixels
  float feather = 0.0f;                        // extra edge softness (soft shadows), reference pixels
  float radialFill = 1.0f;                     // < 1: only this fraction, clockwise from the top
};

struct TextDraw {
  const TextLayout* layout = nullptr;
  const std::vector<TextRun>* runs = nullptr;
  UIRect rect;
  TextAnchor alignment = TextAnchor::UpperLeft;
  glm::vec2 offset{0.0f};            // reference pixels (shadows)
  const Color* colorOverride = nullptr;
  bool outline = false;              // the layout's outline (made with one), not its glyphs
};

class UiPainter {
 public:
  UiPainter() = default;
  ~UiPainter();
  UiPainter(const UiPainter&) = delete;
  UiPainter& operator=(const UiPainter&) = delete;

  bool Init(GLuint whiteTexture, std::string* error);
  void Begin(const Viewport& viewport);
  // Null: no clipping.
  void SetClip(const UIRect* clip);
  // Multiplies the alpha of everything drawn next (canvas groups fading a panel).
  void SetAlpha(float alpha) { alpha_ = alpha; }
  void Draw(const UiQuad& quad);
  void Draw(const TextDraw& text);
  // Where a text's line starts and its top, in reference pixels (for the caret).
  glm::vec2 LineOrigin(const TextDraw& text, int line) const;
  void End();

  int quads() const { return totalQuads_; }
  int drawCalls() const { return drawCalls_; }

 private:
  // Flat: colour alone; plain: texture times colour; shaped: rounded or soft edges too;
  // radial: also a clockwise fill.
  enum Kind { kFlat, kPlain, kShaped, kRadial, kKinds };
  struct Batch {
    GLuint texture = 0;
    int kind = kPlain;
    bool clipped = false;
    UIRect clip;
    int first = 0, count = 0;
  };
  Program programs_[kKinds];
  GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
  GLuint sampler_ = 0;  // clamped: a sprite's edge never picks up its opposite edge
  int indexQuads_ = 0;
  GLuint white_ = 0;
  Viewport viewport_;
  std::vector<float> verts_;
  std::vector<Batch> batches_;
  bool clipped_ = false;
  UIRect clip_;
  float alpha_ = 1.0f;
  int totalQuads_ = 0, drawCalls_ = 0;
};

}  // namespace qh::gl
