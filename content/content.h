#pragma once
// Registers every scene, template and resource of the game with the engine.
namespace qh::content {
void RegisterContent();
// The scene a run opens when none is asked for.
const char* StartSceneName();
}  // namespace qh::content
