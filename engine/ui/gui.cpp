/*
 * Collects labels in one static list: Label appends copies of its arguments, and the list keeps
 * growing until ClearLabels empties it.
 */
#include "engine/ui/gui.h"

namespace qh::GUI {
namespace {
std::vector<GUILabel>& List() {
  static std::vector<GUILabel> labels;
  return labels;
}
}  // namespace

void Label(const UIRect& rect, std::string_view text) { Label(rect, text, GUIStyle{}); }
void Label(const UIRect& rect, std::string_view text, const GUIStyle& style) {
  List().push_back({rect, std::string(text), style});
}
const std::vector<GUILabel>& Labels() { return List(); }
void ClearLabels() { List().clear(); }

}  // namespace qh::GUI
