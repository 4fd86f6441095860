// "01_Start" until the start menu arrives: the title and a button for each play mode.
#include "content/scenes/scenes.h"
#include "content/scenes/ui_kit.h"
#include "engine/core/behaviour.h"
#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace qh::content {
namespace {

class PlainStartMenu final : public Behaviour {
  QH_TYPE(PlainStartMenu)
  QH_METHODS(PlainStartMenu, QH_METHOD(PlayAdult), QH_METHOD(PlayChild))
 public:
  void PlayAdult() { SceneManager::LoadScene("02_AdultMode"); }
  void PlayChild() { SceneManager::LoadScene("03_ChildMode"); }
};

}  // namespace

void RegisterPlainStartScene() {
  SceneManager::Register("01_Start", [](Scene& scene) {
    auto* camera = scene.CreateRoot("Main Camera")->AddComponent<Camera>();
    camera->backgroundColor = Color{0.14f, 0.11f, 0.18f, 1.0f};
    GameObject* canvas = scene.CreateRoot("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<RectTransform>()->Stretch();
    auto* menu = canvas->AddComponent<PlainStartMenu>();
    using namespace ui;
    Label(canvas, "Title", "Quick Hands", {0.5f, 1.0f}, {0.0f, -220.0f}, {500.0f, 110.0f}, 84, kPrimary, true);
    Label(canvas, "Subtitle", "Grab the money. Keep your fingers.", {0.5f, 1.0f}, {0.0f, -330.0f},
          {500.0f, 40.0f}, 26, Color{0.9f, 0.86f, 0.8f, 1.0f});
    MakeButton(canvas, "PlayBtn", "Play", {0.5f, 0.5f}, {0.0f, -60.0f}, {380.0f, 96.0f}, kPrimary, menu, "PlayAdult",
               44);
    MakeButton(canvas, "ChildModeBtn", "Child mode", {0.5f, 0.5f}, {0.0f, -180.0f}, {300.0f, 72.0f}, kSecondary,
               menu, "PlayChild", 30);
  });
}

}  // namespace qh::content
