#pragma once
// The scenes the game can load by name: one row each in scenes.cpp, naming the function
// that builds it and saying what it is for.
#include <string>
#include <vector>

namespace qh {
class Scene;
}

namespace qh::content {
// Registers every row of the table with the scene manager.
void RegisterScenes();

// Every scene by name with a line about it, for --help.
struct SceneSummary {
  std::string name;
  std::string about;
};
const std::vector<SceneSummary>& SceneSummaries();

// A scene of the engine's own for harness and determinism checks.
void BuildEngineTestScene(Scene& scene);
// One of everything the renderer and the interface draw.
void BuildRenderDemoScene(Scene& scene);
// The menu, the ranking, the shop and the settings corner.
void BuildStartScene(Scene& scene);
// Before the window opens: the stored art the menu's first frame shows (BakeAhead).
void BakeStartSceneAhead();
// Play, with --start-level and --dev from the command line.
void BuildAdultModeScene(Scene& scene);
void BuildChildModeScene(Scene& scene);
}  // namespace qh::content
