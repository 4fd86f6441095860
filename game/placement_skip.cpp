#include "game/placement_skip.h"

#include <string>

#include "game/game_manager.h"

void PlacementSkip::Skip() {
  GameManager* gm = GameManager::_instance.get();
  if (!gm) return;
  if (gm->UserRegistrationUI) gm->UserRegistrationUI->SetActive(false);
  if (gm->RenameUI) gm->RenameUI->SetActive(false);
  if (gm->SettleAccountsNotLBUI) gm->SettleAccountsNotLBUI->SetActive(true);
  if (gm->scoreNotLB) gm->scoreNotLB->text = "Score: " + std::to_string(gm->currentScore);
  if (gm->moneyNotLB) gm->moneyNotLB->text = "+" + std::to_string(gm->thisTimeearnTotalMoney);
  // The score did place: the board says so instead of asking for a better one.
  if (gm->NotPlacedNote) gm->NotPlacedNote->text = GameManager::kPlacementSkippedNote;
}
