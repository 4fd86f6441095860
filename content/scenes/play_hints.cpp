// The first games' hints: "Hold to grab" with a finger pressing on the hand, and "Let go!"
// as a knife winds up. FirstGameHints decides when they show.
#include "content/scenes/play_hints.h"

#include <memory>

#include "content/gen/canvas.h"
#include "content/scenes/ui_kit.h"
#include "engine/image/texture.h"
#include "engine/ui/image.h"
#include "game/first_game_hints.h"

namespace qh::content {
namespace {

// A fingertip pressing down, with the ring of the press under it.
std::shared_ptr<Sprite> FingerSprite() {
  // The static keeps one sprite for the whole run, so the drawing happens on the first call and
  // later calls share the result.
  static auto sprite = SpriteOf("UI/HintFinger", [](float) {
    gen::Canvas c(150, 190);
    const glm::vec4 ink(0.12f, 0.11f, 0.16f, 0.9f), skin(1.0f, 0.93f, 0.86f, 1.0f), nail(1.0f, 0.98f, 0.97f, 1.0f);
    c.FillRing({75.0f, 162.0f}, 34.0f, 7.0f, glm::vec4(1.0f, 1.0f, 1.0f, 0.85f));
    c.FillRing({75.0f, 162.0f}, 20.0f, 5.0f, glm::vec4(1.0f, 1.0f, 1.0f, 0.6f));
    // The dark shape is larger than the skin drawn over it, which leaves a border: 6 px at the
    // sides (44 against 50) and 4 to 6 px at the ends. Swapping the two calls would hide the skin.
    c.FillRoundedRect({44.0f, 6.0f}, {106.0f, 170.0f}, 30.0f, ink);
    c.FillRoundedRect({50.0f, 10.0f}, {100.0f, 164.0f}, 25.0f, skin);
    c.FillRoundedRect({59.0f, 118.0f}, {91.0f, 156.0f}, 12.0f, nail);
    c.StrokeLine({58.0f, 70.0f}, {92.0f, 70.0f}, 3.0f, glm::vec4(0.8f, 0.62f, 0.55f, 0.8f));
    return c.ToImage();
  });
  return sprite;
}

}  // namespace

void BuildFirstGameHints(GameObject* canvas) {
  using namespace ui;
  // Over the hand, on the camera's picture.
  GameObject* hold = OnCameraPicture(Rect(canvas, "HintHold", {0.5f, 0.0f}, {0.0f, 300.0f}, {380.0f, 380.0f}));
  GameObject* finger = Rect(hold, "HintFinger", {0.5f, 1.0f}, {0.0f, -60.0f}, {150.0f, 190.0f});
  AddImage(finger, Colors::White, FingerSprite())->raycastTarget = false;
  GameObject* pill = Rect(hold, "HintHoldPill", {0.5f, 0.0f}, {0.0f, 0.0f}, {330.0f, 70.0f});
  AddRounded(pill, Color{0.05f, 0.04f, 0.08f, 0.7f}, 35.0f)->raycastTarget = false;
  Text* holdText = Label(pill, "HintHoldText", "Hold to grab", {0.5f, 0.5f}, {0.0f, 2.0f}, {330.0f, 70.0f}, 40,
                         Colors::White, true);
  holdText->raycastTarget = false;

  Text* letGo = Label(canvas, "HintLetGo", "Let go!", {0.5f, 0.5f}, {0.0f, -120.0f}, {460.0f, 110.0f}, 84,
                      Color{1.0f, 0.25f, 0.2f, 1.0f}, true);
  letGo->raycastTarget = false;
  AddOutline(letGo, Colors::White, 4.0f);

  auto* hints = Rect(canvas, "FirstGameHints", {0.5f, 0.5f}, {0.0f, 0.0f}, {1.0f, 1.0f})->AddComponent<FirstGameHints>();
  hints->holdHint = hold;
  hints->letGoHint = &letGo->gameObject();
}

}  // namespace qh::content
