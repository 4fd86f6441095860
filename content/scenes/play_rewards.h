#pragma once
// What a play screen shows of rewards and progress beyond the score: the bar toward the
// level's money target, the streak counter beside the stack, and the cleared moment.
#include "engine/core/game_object.h"

namespace qh::content {

void BuildRewardHud(GameObject* canvas, bool childMode);

}  // namespace qh::content
