#include "content/scenes/scenes.h"

#include "engine/core/scene.h"

namespace qh::content {
namespace {

struct SceneRow {
  const char* name;
  void (*build)(Scene&);
};

constexpr SceneRow kScenes[] = {
    {"00_EngineTest", BuildEngineTestScene},
    {"00_RenderDemo", BuildRenderDemoScene},
    {"01_Start", BuildStartScene},
    {"02_AdultMode", BuildAdultModeScene},
    {"03_ChildMode", BuildChildModeScene},
};

}  // namespace

void RegisterScenes() {
  for (const SceneRow& row : kScenes) SceneManager::Register(row.name, row.build);
}

}  // namespace qh::content
