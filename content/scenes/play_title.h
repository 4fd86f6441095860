#pragma once
// The play screens' level title kept beside a tall money stack (see TitleBesideStack).
#include "engine/core/game_object.h"

namespace qh::content {

void BuildTitleBesideStack(GameObject* canvas);

}  // namespace qh::content
