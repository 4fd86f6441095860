#pragma once
// A text label. The renderer lays it out in its rectangle with the font of
// engine/render (WenQuanYi Micro Hei); with richText, ParseRichText gives its runs.
// Dump: "text" (raw, tags included).
#include <string>
#include <vector>

#include "engine/ui/graphic.h"
#include "engine/ui/rich_text.h"

namespace qh {

enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};
enum class FontStyle { Normal, Bold };

class Text : public Graphic {
  QH_TYPE(Text)
 public:
  Text() { color = Color{50.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1.0f}; }
  std::string text;
  int fontSize = 14;
  TextAnchor alignment = TextAnchor::UpperLeft;
  FontStyle fontStyle = FontStyle::Normal;
  bool richText = true;
  float lineSpacing = 1.0f;
  bool wrap = true;  // wrap at the rectangle's width (else overflow horizontally)

  // The runs to draw: the rich-text runs (or one run of the whole text), starting from
  // this label's colour (drawColor()), size and style.
  std::vector<TextRun> Runs() const;
  void Dump(nlohmann::json& out) const override;
};

}  // namespace qh
