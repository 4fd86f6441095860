// The level title and its progress bar step aside for a stack tall enough to reach them.
#include "content/scenes/play_title.h"

#include "content/gen/banknote.h"
#include "game/title_beside_stack.h"

namespace qh::content {

void BuildTitleBesideStack(GameObject* canvas) {
  GameObject* title = nullptr;
  GameObject* bar = nullptr;
  for (const auto& child : canvas->children()) {
    if (child->name == "LevelTitle") title = child.get();
    if (child->name == "LevelProgress") bar = child.get();
  }
  if (!title) return;
  auto* beside = canvas->AddChild("TitleBesideStack")->AddComponent<TitleBesideStack>();
  Text* text = title->GetComponent<Text>();
  text->wrap = false;  // one line, also in the narrow place beside the stack
  beside->title = text;
  if (bar) beside->bar = bar->GetComponent<RectTransform>();
  // A note's half size, with room for the bundles' turn of a few degrees.
  beside->noteHalf = {0.5f * gen::kBanknoteWidth + 0.012f, 0.5f * gen::kBanknoteDepth + 0.02f};
  beside->noteHeight = gen::kBanknoteThickness;
}

}  // namespace qh::content
