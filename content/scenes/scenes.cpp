#include "content/scenes/scenes.h"

#include "engine/core/scene.h"

namespace qh::content {

void RegisterScenes() {
  RegisterEngineTestScene();
  RegisterRenderDemoScene();
  // Until the start menu exists the start scene is empty.
  SceneManager::Register("01_Start", [](Scene&) {});
}

}  // namespace qh::content
