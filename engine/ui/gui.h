#pragma once
// Immediate-mode labels: OnGUI hooks call GUI::Label each frame; the frame loop clears
// the list before OnGUI (UISystem::BeginGUI) and the renderer draws GUI::Labels() above
// every canvas. Rectangles are reference pixels (540x960), top left origin, y down.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace qh {

struct GUIStyle {
  int fontSize = 14;
  Color textColor = Colors::White;
  TextAnchor alignment = TextAnchor::UpperLeft;
  FontStyle fontStyle = FontStyle::Normal;
  bool wordWrap = true;
};

struct GUILabel {
  UIRect rect;
  std::string text;
  GUIStyle style;
};

namespace GUI {
void Label(const UIRect& rect, std::string_view text);
void Label(const UIRect& rect, std::string_view text, const GUIStyle& style);
// This frame's labels in call order.
const std::vector<GUILabel>& Labels();
void ClearLabels();
}  // namespace GUI

}  // namespace qh
