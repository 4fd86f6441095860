/*
 * Watches the hand's animator and, when it enters HandCutOff, runs a short beat of slowed blades,
 * camera shake and screen flash. Update works all three out from one clock, beat_, which is
 * negative while no beat runs. Begin takes hold of the camera and the blades, and End gives them
 * back, whether the time runs out or the component is disabled.
 */
#include "game/cut_beat.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "actors/hand_controller.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/ui/image.h"
#include "game/game_manager.h"

bool CutBeat::Holding() { return _current && _current->beat_ >= 0.0f; }

// Holding answers for the CutBeat that started last.
void CutBeat::Start() { _current = this; }

void CutBeat::Begin() {
  beat_ = 0.0f;
  camera_ = qh::Camera::main();
  GameManager* gm = GameManager::_instance.get();
  if (childMode && gm) {
    qh::Instantiate(gm->Sparks);
    if (!gm->Effectele.empty()) qh::Instantiate(gm->Effectele[0]);
  }
  // Must come before the speed is set, as SetBladeSpeed touches only the blades taken here.
  TakeBlades();
  SetBladeSpeed(0.0f);
  SetFlash(flashAlpha);
  if (slash) slash->Play();
}

void CutBeat::End() {
  beat_ = -1.0f;
  if (camera_) camera_->screenShake = glm::vec2(0.0f);
  SetBladeSpeed(1.0f);
  SetFlash(0.0f);
}

void CutBeat::SetFlash(float alpha) {
  if (!flash) return;
  flash->color.a = alpha;
  // At zero alpha the object is switched off altogether, not just drawn clear.
  flash->gameObject().SetActive(alpha > 0.0f);
}

// The blades in their cut when the beat began; one that leaves its cut meanwhile gets its
// own speed back, so a wind-up keeps the speed the knife gave it.
void CutBeat::TakeBlades() {
  blades_.clear();
  for (qh::GameObject* go : qh::FindGameObjectsWithTag("Weapon")) {
    auto* a = go->GetComponent<qh::Animator>();
    if (!a) continue;
    const auto info = a->GetCurrentAnimatorStateInfo(0);
    if (info.IsName("KnifeCut") || info.IsName("KnifeCut2")) blades_.emplace_back(a);
  }
}

// A blade stays in the list only while it is cutting at a speed other than 1. Setting 1 therefore
// restores every blade and empties the list.
void CutBeat::SetBladeSpeed(float speed) {
  for (auto it = blades_.begin(); it != blades_.end();) {
    qh::Animator* a = it->get();
    if (!a) {
      it = blades_.erase(it);
      continue;
    }
    const auto info = a->GetCurrentAnimatorStateInfo(0);
    const bool cutting = info.IsName("KnifeCut") || info.IsName("KnifeCut2");
    a->speed = cutting ? speed : 1.0f;
    it = cutting && speed != 1.0f ? it + 1 : blades_.erase(it);
  }
}

void CutBeat::Update() {
  const HandController* hand = HandController::_insdence.get();
  if (hand && hand->HandAnimator) {
    const std::string state = hand->HandAnimator->GetCurrentAnimatorStateInfo(0).name;
    // Compared with the last frame's state, so the beat begins once on entry and not on each frame
    // the state lasts.
    if (state == "HandCutOff" && lastHand_ != "HandCutOff") Begin();
    lastHand_ = state;
  }
  if (beat_ < 0.0f) return;
  beat_ += qh::Time::deltaTime();
  // With the default times: still up to 0.08 s, at 0.3 up to 0.55 s, then at full speed to the
  // end.
  SetBladeSpeed(beat_ < hitStopSeconds ? 0.0f : beat_ < slowSeconds ? slowSpeed : 1.0f);
  if (camera_) {
    // Full strength through the hit-stop, then easing out (a cubic), so the jolt is felt
    // and the view comes to rest well before the boards.
    const float settle = 0.6f * beatSeconds - hitStopSeconds;
    // With the defaults settle is 0.4 s, so at 0.28 s t is 0.5 and the jolt is 22 * 0.125 = 2.75
    // pixels.
    const float t = std::clamp((beat_ - hitStopSeconds) / settle, 0.0f, 1.0f);
    const float a = shake * (1.0f - t) * (1.0f - t) * (1.0f - t);
    auto& fx = qh::Random::Effects();
    camera_->screenShake = glm::vec2(fx.Range(-a, a), fx.Range(-a, a));
  }
  // Squared, so it fades fast at first: halfway, at 0.175 s, an alpha of 0.8 is down to 0.2.
  const float f = std::max(0.0f, 1.0f - beat_ / flashSeconds);
  SetFlash(flashAlpha * f * f);
  // After the shake and flash are set, so End's resets are the last word.
  if (beat_ >= beatSeconds) End();
}

void CutBeat::OnDisable() {
  // Otherwise beat_ would stop short of its end and Holding would keep the boards waiting.
  if (beat_ >= 0.0f) End();
}

void CutBeat::Dump(nlohmann::json& out) const {
  out["beat"] = beat_;
  out["flash"] = flash ? flash->color.a : 0.0f;
}
