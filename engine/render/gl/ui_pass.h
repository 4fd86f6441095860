#pragma once
// The interface part of a frame: every active canvas in order, then the immediate-mode
// labels of this frame's OnGUI, above everything.
#include <string>

#include "engine/render/gl/text_cache.h"
#include "engine/render/gl/textures.h"
#include "engine/render/gl/ui_painter.h"
#include "engine/render/renderer.h"
#include "engine/ui/rect_transform.h"

namespace qh {
class Text;
class UIImage;
struct UIDrawItem;
}  // namespace qh

namespace qh::gl {

class UiPass {
 public:
  bool Init(TextureCache& textures, std::string* error);
  void Draw(const Viewport& viewport, TextureCache& textures, FrameStats& stats);
  TextCache& text() { return text_; }
  // The focused input field's caret, reference pixels; width 0 when none is focused.
  UIRect caretRect() const { return caret_; }

 private:
  void DrawImage(const UIImage& image, const UIRect& rect, TextureCache& textures);
  void DrawText(const Text& text, const UIRect& rect);
  void DrawCaret(const Text& text, const UIRect& rect, const TextDraw& draw);

  UiPainter painter_;
  TextCache text_;
  Viewport viewport_;
  UIRect caret_;
};

}  // namespace qh::gl
