#pragma once
// The developer scenes, each for one tool or check; none is reached from the game's menus.
// Their names are in the scene table (content/scenes/scenes.cpp).
namespace qh {
class Scene;
}

namespace qh::content {
void BuildSeedingScene(Scene& scene);
void BuildCipherScene(Scene& scene);
void BuildChangeTextureScene(Scene& scene);
void BuildParticleScene(Scene& scene);
void BuildStringScene(Scene& scene);
void BuildListScene(Scene& scene);
// A fetch whose owner is deactivated, or another object.
void BuildRoutineSelfScene(Scene& scene);
void BuildRoutineOtherScene(Scene& scene);
}  // namespace qh::content
