/*
 * Copies the game's reward text once, at Start; if the game, its text or a Text here is missing,
 * the label stays as it was.
 */
#include "actors/reward_label.h"

#include "engine/core/game_object.h"
#include "engine/ui/text.h"
#include "game/game_manager.h"

void RewardLabel::Start() {
  auto* gm = GameManager::_instance.get();
  if (!gm || !gm->rewardScoreText) return;
  if (auto* label = gameObject().GetComponentInChildren<qh::Text>(true)) label->text = gm->rewardScoreText->text;
}
