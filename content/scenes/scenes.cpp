#include "content/scenes/scenes.h"

#include "engine/core/scene.h"

namespace qh::content {

void RegisterScenes() {
  RegisterEngineTestScene();
  RegisterRenderDemoScene();
  RegisterStartScene();
  RegisterPlayScenes();
}

}  // namespace qh::content
