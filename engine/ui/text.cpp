/*
 * Builds a label's drawable runs from its own style, through the rich-text parser or as one run;
 * empty text gives none.
 */
#include "engine/ui/text.h"

#include <nlohmann/json.hpp>

namespace qh {

std::vector<TextRun> Text::Runs() const {
  const TextRunStyle base{drawColor(), fontSize, fontStyle == FontStyle::Bold, false};
  if (richText) return ParseRichText(text, base);
  if (text.empty()) return {};
  return {TextRun{text, base.color, base.size, base.bold, false}};
}

void Text::Dump(nlohmann::json& out) const {
  Graphic::Dump(out);
  out["text"] = text;
}

}  // namespace qh
