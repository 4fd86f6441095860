// "94_TestString": the no-network warning in a card, to check its line break and wrapping.
#include "content/scenes/dev/dev_kit.h"
#include "content/scenes/dev/dev_scenes.h"
#include "content/scenes/ui_kit.h"
#include "devtools/test_string.h"

namespace qh::content {

void BuildStringScene(Scene& scene) {
  GameObject* canvas = dev::DevScreen(scene, "Long text", "The warning a player sees without a network", true, false);
  using namespace ui;
  GameObject* card = Rect(canvas, "Card", {0.5f, 0.5f}, {0.0f, 120.0f}, {480.0f, 260.0f});
  AddRounded(card, kPaper, 24.0f);
  Text* text = Label(card, "text", "", {0.5f, 0.5f}, {0.0f, 0.0f}, {440.0f, 230.0f}, 26, kInk);
  canvas->AddComponent<TestString>()->text = text;
}

}  // namespace qh::content
