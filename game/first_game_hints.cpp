#include "game/first_game_hints.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "actors/hand_controller.h"
#include "engine/anim/animator.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/prefs/player_prefs.h"
#include "game/game_manager.h"
#include "profile/prefs_keys.h"

namespace {
bool FingerDown() {
  if (qh::Input::touchCount() != 1) return false;
  const qh::TouchPhase p = qh::Input::GetTouch(0).phase;
  return p != qh::TouchPhase::Ended && p != qh::TouchPhase::Canceled;
}
bool AnyKnifeWindingUp() {
  for (qh::GameObject* go : qh::FindGameObjectsWithTag("Weapon")) {
    auto* a = go->GetComponent<qh::Animator>();
    if (!a) continue;
    const auto info = a->GetCurrentAnimatorStateInfo(0);
    if (info.IsName("KnifeReady") || info.IsName("KnifeReadyIdle")) return true;
  }
  return false;
}
bool AnyKnifeStriking() {
  for (qh::GameObject* go : qh::FindGameObjectsWithTag("Weapon")) {
    auto* a = go->GetComponent<qh::Animator>();
    if (!a) continue;
    const auto info = a->GetCurrentAnimatorStateInfo(0);
    if (info.IsName("KnifeCut") || info.IsName("KnifeCut2")) return true;
  }
  return false;
}
}  // namespace

bool FirstGameHints::Learned() const {
  return qh::PlayerPrefs::GetInt(PrefsKeys::HintsLetGoInTime, PrefsKeys::kHintsLetGoInTimeDefault) >= lessonsNeeded;
}

void FirstGameHints::Start() {
  if (holdHint) holdHint->SetActive(false);
  if (letGoHint) letGoHint->SetActive(false);
}

void FirstGameHints::Pulse(qh::GameObject& hint, float speed) {
  const float s = 1.0f + 0.06f * std::sin(qh::Time::time() * speed);
  hint.transform.localScale = glm::vec3(s, s, 1.0f);
}

void FirstGameHints::Update() {
  const GameManager* gm = GameManager::_instance.get();
  if (!gm) return;
  // A new game (restart) teaches the first grab again while the lessons are not learned.
  if (gm->currentScore < lastScore_ || (gm->currentScore == 0 && gm->gameState && lastScore_ > 0)) grabbed_ = false;
  lastScore_ = gm->currentScore;
  if (gm->currentScore > 0) grabbed_ = true;

  const bool down = FingerDown();
  const bool windUp = AnyKnifeWindingUp();
  const bool striking = AnyKnifeStriking();
  // One lesson per wind-up: held during it, lifted before the blade landed, hand whole.
  if (windUp && !windingUp_) {
    windingUp_ = true;
    heldThrough_ = down;
    liftedInTime_ = false;
  }
  if (windingUp_) {
    heldThrough_ = heldThrough_ || down;
    if (heldThrough_ && !down && windUp) liftedInTime_ = true;
    if (!windUp && !striking) {
      windingUp_ = false;
      const HandController* hand = HandController::_insdence.get();
      const std::string state = hand && hand->HandAnimator ? hand->HandAnimator->GetCurrentAnimatorStateInfo(0).name : "";
      const bool whole = state != "HandCutOff" && state != "HandCutOffIdle";
      if (liftedInTime_ && whole && !Learned())
        qh::PlayerPrefs::SetInt(PrefsKeys::HintsLetGoInTime,
                                qh::PlayerPrefs::GetInt(PrefsKeys::HintsLetGoInTime, PrefsKeys::kHintsLetGoInTimeDefault) + 1);
    }
  }

  const bool teach = !Learned() && gm->gameState;
  if (holdHint) {
    const bool show = teach && !grabbed_ && !windUp;
    holdHint->SetActive(show);
    if (show) Pulse(*holdHint, 5.0f);
  }
  if (letGoHint) {
    const bool show = teach && windUp && down;
    letGoHint->SetActive(show);
    if (show) Pulse(*letGoHint, 14.0f);
  }
}

void FirstGameHints::Dump(nlohmann::json& out) const {
  out["grabbed"] = grabbed_;
  out["learned"] = Learned();
}
