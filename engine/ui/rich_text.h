#pragma once
// Rich text as the level title uses it: <color=#RRGGBB> / <color=#RRGGBBAA> / <color=red>,
// <size=N>, <b>, <i>, each closed by its </tag>. Tags nest. A tag that is not one of these
// (or is malformed, or a closing tag that does not match the innermost open one) is left
// in the text as written.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/color.h"

namespace qh {

struct TextRun {
  std::string text;  // UTF-8, tags removed
  Color color = Colors::White;
  int size = 14;
  bool bold = false;
  bool italic = false;
};

struct TextRunStyle {
  Color color = Colors::White;
  int size = 14;
  bool bold = false;
  bool italic = false;
};

// Consecutive runs of equal style are merged; empty runs are dropped.
std::vector<TextRun> ParseRichText(std::string_view text, const TextRunStyle& base = {});
// The text with the recognised tags removed (what a player reads).
std::string StripRichText(std::string_view text);
// "red", "#ff000080"...: false when not a colour Unity's rich text knows.
bool ParseRichTextColor(std::string_view value, Color& out);

}  // namespace qh
