#pragma once
#include <string>
#include <vector>

namespace qh::content {
// Every scene the game can load by name.
void RegisterScenes();
// A scene of the engine's own for harness and determinism checks.
void RegisterEngineTestScene();
// "00_RenderDemo": one of everything the renderer and the interface draw.
void RegisterRenderDemoScene();
// "01_Start": the menu, the ranking, the shop and the settings corner.
void RegisterStartScene();
// "02_AdultMode" and "03_ChildMode".
void RegisterPlayScenes();
// The developer scenes (content/scenes/dev/).
void RegisterDeveloperScenes();

// Every scene by name with a line about it, for --help.
struct SceneSummary {
  std::string name;
  std::string about;
};
const std::vector<SceneSummary>& SceneSummaries();
}  // namespace qh::content
