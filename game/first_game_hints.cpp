/*
 * Shows a new player two hints, one to hold and one to let go, until enough lessons are stored in
 * the prefs. Each frame Update reads the finger and the knives' animation states and follows a
 * wind-up through to the end of its strike. It counts as a lesson if the finger was down, lifted
 * during the wind-up, and the hand was not cut off. The hints are then shown or hidden from the
 * same readings.
 */
#include "game/first_game_hints.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "actors/hand_controller.h"
#include "engine/anim/animator.h"
#include "engine/core/det_math.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/prefs/player_prefs.h"
#include "game/game_manager.h"
#include "profile/prefs_keys.h"

namespace {
bool FingerDown() {
  // Exactly one touch counts; two fingers read as none.
  if (qh::Input::touchCount() != 1) return false;
  const qh::TouchPhase p = qh::Input::GetTouch(0).phase;
  // A touch is still listed in the frame it ends, and that frame already counts as lifted.
  return p != qh::TouchPhase::Ended && p != qh::TouchPhase::Canceled;
}
void CollectWeapons(qh::GameObject& o, std::vector<qh::GameObject*>& out) {
  if (!o.alive()) return;
  if (o.CompareTag("Weapon")) out.push_back(&o);
  for (auto& c : o.children()) CollectWeapons(*c, out);
}
}  // namespace

// Inactive ones are kept too, as a knife may be shown again without the scene changing.
void FirstGameHints::FindWeapons() {
  // Walking every scene each frame is spared while the structure version stands still. The flag
  // makes the first call search whatever the version is.
  if (weaponsFound_ && weaponsVersion_ == qh::StructureVersion()) return;
  weapons_.clear();
  for (qh::Scene* s : qh::LoadedScenes())
    for (auto& r : s->roots()) CollectWeapons(*r, weapons_);
  weaponsFound_ = true;
  weaponsVersion_ = qh::StructureVersion();
}

// Joined over all the active knives, so with two of them both results can be true at once.
void FirstGameHints::KnifeStates(bool& windUp, bool& striking) {
  FindWeapons();
  windUp = striking = false;
  for (qh::GameObject* go : weapons_) {
    // The list may be older than a change of tag or activity, so both are asked again.
    if (!go->activeInHierarchy() || !go->CompareTag("Weapon")) continue;
    auto* a = go->GetComponent<qh::Animator>();
    if (!a) continue;
    const auto info = a->GetCurrentAnimatorStateInfo(0);
    windUp = windUp || info.IsName("KnifeReady") || info.IsName("KnifeReadyIdle");
    striking = striking || info.IsName("KnifeCut") || info.IsName("KnifeCut2");
  }
}

bool FirstGameHints::Learned() const {
  return qh::PlayerPrefs::GetInt(PrefsKeys::HintsLetGoInTime, PrefsKeys::kHintsLetGoInTimeDefault) >= lessonsNeeded;
}

void FirstGameHints::Start() {
  if (holdHint) holdHint->SetActive(false);
  if (letGoHint) letGoHint->SetActive(false);
}

void FirstGameHints::Pulse(qh::GameObject& hint, float speed) {
  // Swings between 0.94 and 1.06 of full size; a higher speed only makes it beat faster.
  const float s = 1.0f + 0.06f * qh::dmath::sin(qh::Time::time() * speed);
  hint.transform.localScale = glm::vec3(s, s, 1.0f);
}

void FirstGameHints::Update() {
  const GameManager* gm = GameManager::_instance.get();
  if (!gm) return;
  // A new game (restart) teaches the first grab again while the lessons are not learned.
  if (gm->currentScore < lastScore_ || (gm->currentScore == 0 && gm->gameState && lastScore_ > 0)) grabbed_ = false;
  // Only after the test above, which needs the score of the frame before.
  lastScore_ = gm->currentScore;
  // A score is taken as proof of a grab, and the hold hint stays away from then on.
  if (gm->currentScore > 0) grabbed_ = true;

  const bool down = FingerDown();
  bool windUp = false, striking = false;
  KnifeStates(windUp, striking);
  // One lesson per wind-up: held during it, lifted before the blade landed, hand whole.
  if (windUp && !windingUp_) {
    windingUp_ = true;
    heldThrough_ = down;
    liftedInTime_ = false;
  }
  if (windingUp_) {
    heldThrough_ = heldThrough_ || down;
    // Only a lift during the wind-up counts; letting go once the blade is striking does not.
    if (heldThrough_ && !down && windUp) liftedInTime_ = true;
    // The lesson stays open through the strike, so the hand is judged after the blade has come
    // down.
    if (!windUp && !striking) {
      windingUp_ = false;
      const HandController* hand = HandController::_insdence.get();
      // With no hand or animator the name is empty, which passes as whole.
      const std::string state = hand && hand->HandAnimator ? hand->HandAnimator->GetCurrentAnimatorStateInfo(0).name : "";
      const bool whole = state != "HandCutOff" && state != "HandCutOffIdle";
      // Counting stops once learned, so the stored number does not grow past lessonsNeeded.
      if (liftedInTime_ && whole && !Learned())
        qh::PlayerPrefs::SetInt(PrefsKeys::HintsLetGoInTime,
                                qh::PlayerPrefs::GetInt(PrefsKeys::HintsLetGoInTime, PrefsKeys::kHintsLetGoInTimeDefault) + 1);
    }
  }

  const bool teach = !Learned() && gm->gameState;
  if (holdHint) {
    // Hidden during a wind-up, the only time the other hint shows, so the two never appear
    // together.
    const bool show = teach && !grabbed_ && !windUp;
    holdHint->SetActive(show);
    if (show) Pulse(*holdHint, 5.0f);
  }
  if (letGoHint) {
    // Needs the finger down, so the hint goes as soon as the player obeys it.
    const bool show = teach && windUp && down;
    letGoHint->SetActive(show);
    if (show) Pulse(*letGoHint, 14.0f);
  }
}

void FirstGameHints::Dump(nlohmann::json& out) const {
  out["grabbed"] = grabbed_;
  out["learned"] = Learned();
}
