/*
 * Builds a screen-space layout for a scene and hands back its canvas, so that the scene can hang
 * its own widgets on it. Readout takes that canvas afterwards and couples a label to a callback,
 * which DevReadout polls in its Update. Nothing is kept here between calls.
 */
#include "content/scenes/dev/dev_kit.h"

#include "content/scenes/ui_kit.h"
#include "devtools/dev_log_view.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace qh::content::dev {

namespace {
constexpr Color kDevBackground{0.10f, 0.11f, 0.14f, 1.0f};
constexpr Color kDim{0.72f, 0.74f, 0.80f, 1.0f};
}  // namespace

GameObject* DevScreen(Scene& scene, const std::string& title, const std::string& keys, bool camera, bool withLog) {
  // Scenes that call DevStage pass false, since the stage brings a camera and this would add a
  // second.
  if (camera) scene.CreateRoot("Main Camera")->AddComponent<Camera>()->backgroundColor = kDevBackground;
  GameObject* canvas = scene.CreateRoot("Canvas");
  canvas->AddComponent<Canvas>();
  canvas->AddComponent<RectTransform>()->Stretch();
  using namespace ui;
  Label(canvas, "DevTitle", title, {0.5f, 1.0f}, {0.0f, -14.0f}, {520.0f, 46.0f}, 34, ui::kPrimary, true);
  Text* hint = Label(canvas, "DevKeys", keys, {0.5f, 1.0f}, {0.0f, -62.0f}, {520.0f, 52.0f}, 19, kDim);
  hint->alignment = TextAnchor::UpperCenter;
  if (!withLog) return canvas;

  GameObject* logPanel = Rect(canvas, "DevLog", {0.5f, 0.0f}, {0.0f, 10.0f}, {520.0f, 250.0f});
  AddRounded(logPanel, Color{0.0f, 0.0f, 0.0f, 0.45f}, 14.0f);
  // Centred in the panel, this leaves a margin of 12 at each side and 9 above and below.
  GameObject* logText = Rect(logPanel, "Lines", {0.5f, 0.5f}, {0.0f, 0.0f}, {496.0f, 232.0f});
  Text* lines = AddText(logText, "", 16, Color{0.85f, 0.95f, 0.85f, 1.0f}, TextAnchor::LowerLeft);
  lines->wrap = false;  // long lines are cut at the panel, not wrapped over older ones
  auto* view = logPanel->AddComponent<DevLogView>();
  view->text = lines;
  return canvas;
}

// `y` counts downwards from the top edge: 200 puts the label at -200. `source` runs again on each
// update, so what it captures must stay valid or be checked there.
Text* Readout(GameObject* canvas, const std::string& name, float y, std::function<std::string()> source) {
  Text* text = ui::Label(canvas, name, "", {0.5f, 1.0f}, {0.0f, -y}, {520.0f, 40.0f}, 22, Colors::White);
  auto* readout = text->gameObject().AddComponent<DevReadout>();
  readout->text = text;
  readout->source = std::move(source);
  return text;
}

}  // namespace qh::content::dev
