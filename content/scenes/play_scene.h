#pragma once
// The two play scenes, "02_AdultMode" and "03_ChildMode": the same structure, the child
// one with toy knives and brighter colours.
#include <functional>

class GameManager;

namespace qh {
class Scene;
}

namespace qh::content {

struct PlaySceneOptions {
  bool childMode = false;
  bool dev = false;       // the developer button "CheatingModeBtn"
  int startLevel = 0;     // the scene's start index for currentLevel
};

// Builds a play scene into scene (the registered builders call this with the launch flags).
GameManager& BuildPlayScene(Scene& scene, const PlaySceneOptions& options);
// Builds the interface of a play scene and wires every label and panel into gm.
void BuildPlayInterface(Scene& scene, GameManager& gm, const PlaySceneOptions& options);

// Other subsystems add their objects to both play scenes through this (the ads facade and
// wrapper, for one); each extra runs after the scene and its interface are built.
using PlaySceneExtra = std::function<void(Scene& scene, GameManager& gm)>;
void AddPlaySceneExtra(PlaySceneExtra extra);

}  // namespace qh::content
