#pragma once
namespace qh::content {
// Every scene the game can load by name.
void RegisterScenes();
// A scene of the engine's own for harness and determinism checks.
void RegisterEngineTestScene();
}  // namespace qh::content
