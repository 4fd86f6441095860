#pragma once
// The hints that teach a newcomer to hold and to let go (see FirstGameHints).
#include "engine/core/game_object.h"

namespace qh::content {

void BuildFirstGameHints(GameObject* canvas);

}  // namespace qh::content
