#pragma once
namespace qh::content {
// Every scene the game can load by name.
void RegisterScenes();
// A scene of the engine's own for harness and determinism checks.
void RegisterEngineTestScene();
// "00_RenderDemo": one of everything the renderer and the interface draw.
void RegisterRenderDemoScene();
}  // namespace qh::content
