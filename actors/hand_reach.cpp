/*
 * Recomputes both animator bools every Update from the touch, the game state and the
 * HandController's streak, so nothing has to be reset when a hold ends.
 */
#include "actors/hand_reach.h"

#include <nlohmann/json.hpp>

#include "actors/hand_controller.h"
#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "game/game_manager.h"

void HandReach::Update() {
  const HandController* hand = gameObject().GetComponent<HandController>();
  auto* animator = gameObject().GetComponent<qh::Animator>();
  const GameManager* gm = GameManager::_instance.get();
  if (!hand || !animator) return;
  bool touching = qh::Input::touchCount() == 1;
  if (touching) {
    const qh::TouchPhase phase = qh::Input::GetTouch(0).phase;
    // A finger that has just lifted can still be counted as a touch, so its phase decides.
    touching = phase != qh::TouchPhase::Ended && phase != qh::TouchPhase::Canceled;
  }
  held_ = gm && gm->gameState && touching && hand->extraScore >= 1 && !gm->moneyList.empty();
  animator->SetBool("Held", held_);
  const auto clips = animator->GetCurrentAnimatorClipInfo(0);
  // Judged by the first clip on layer 0; an empty list counts as not out.
  const bool outOverStack = !clips.empty() && clips.front().clipName == heldGrabClip;
  animator->SetBool("LetGo", !held_ && outOverStack);
}

void HandReach::Dump(nlohmann::json& out) const { out["held"] = held_; }
