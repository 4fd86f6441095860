#pragma once
// The play screens' pause control and panel (see PauseMenu).
#include "engine/core/game_object.h"

namespace qh::content {

// Returns the corner button, which shows only while a game runs.
GameObject* BuildPauseMenu(GameObject* canvas, bool childMode);

}  // namespace qh::content
