#pragma once
// Registers every scene, template and resource of the game with the engine.
#include <string_view>

namespace qh::content {
void RegisterContent();
// The scene a run opens when none is asked for.
const char* StartSceneName();
// With a window about to open on the named scene: begins drawing, on workers, the stored
// art its first frame shows that a first start has not stored yet, so that the frame
// does not wait for it on the main thread.
void BakeAheadFor(std::string_view scene);
}  // namespace qh::content
