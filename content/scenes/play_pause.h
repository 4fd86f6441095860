#pragma once
// The play screens' pause control and panel (see PauseMenu).
#include "engine/core/game_object.h"

namespace qh::content {

void BuildPauseMenu(GameObject* canvas, bool childMode);

}  // namespace qh::content
