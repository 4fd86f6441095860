#pragma once
// The beat after a cut (see CutBeat): its object, the slash it sounds and the flash at the
// screen's edges.
#include "engine/core/game_object.h"
#include "engine/core/scene.h"

namespace qh::content {

void BuildCutBeat(Scene& scene, GameObject* canvas, bool childMode);

}  // namespace qh::content
