#include "content/scenes/scenes.h"

#include "engine/core/scene.h"

namespace qh::content {

void RegisterScenes() {
  RegisterEngineTestScene();
  RegisterRenderDemoScene();
  RegisterPlainStartScene();
  RegisterPlayScenes();
}

}  // namespace qh::content
