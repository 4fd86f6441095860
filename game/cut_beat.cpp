/*
 * Watches the hand's animator and, when it enters its cut-off state, runs a short timed effect.
 * Update calls Begin on that change, then advances beat_, which also tells Holding() whether a
 * beat is running. End puts back the camera position and blade speed that Begin and Update
 * changed, whether the beat runs out or the component is disabled.
 */
#include "game/cut_beat.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "actors/hand_controller.h"
#include "engine/anim/animator.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "game/game_manager.h"

bool CutBeat::Holding() { return _current && _current->beat_ >= 0.0f; }

void CutBeat::Start() { _current = this; }

void CutBeat::Begin() {
  beat_ = 0.0f;
  if (qh::Camera* cam = qh::Camera::main()) {
    camera_ = &cam->gameObject();
    cameraHome_ = camera_->transform.localPosition;
  }
  GameManager* gm = GameManager::_instance.get();
  if (childMode && gm) {
    qh::Instantiate(gm->Sparks);
    if (!gm->Effectele.empty()) qh::Instantiate(gm->Effectele[0]);
  }
  SetBladeSpeed(slowSpeed);
}

void CutBeat::End() {
  beat_ = -1.0f;
  if (camera_) camera_->transform.localPosition = cameraHome_;
  SetBladeSpeed(1.0f);
}

// Only blades still in their cut: a wind-up keeps the speed the knife gave it.
void CutBeat::SetBladeSpeed(float speed) {
  for (qh::GameObject* go : qh::FindGameObjectsWithTag("Weapon")) {
    auto* a = go->GetComponent<qh::Animator>();
    if (!a) continue;
    const auto info = a->GetCurrentAnimatorStateInfo(0);
    // The speed test also catches a blade slowed earlier that has since left its cut state, so it
    // does not stay slow.
    if (info.IsName("KnifeCut") || info.IsName("KnifeCut2") || a->speed == slowSpeed) a->speed = speed;
  }
}

void CutBeat::Update() {
  const HandController* hand = HandController::_insdence.get();
  if (hand && hand->HandAnimator) {
    const std::string state = hand->HandAnimator->GetCurrentAnimatorStateInfo(0).name;
    // Only the change into the state starts a beat; otherwise every frame spent in it would
    // restart the timer.
    if (state == "HandCutOff" && lastHand_ != "HandCutOff") Begin();
    lastHand_ = state;
  }
  if (beat_ < 0.0f) return;
  beat_ += qh::Time::deltaTime();
  if (beat_ >= slowSeconds) SetBladeSpeed(1.0f);
  if (camera_) {
    // The shake ends at 60% of the beat and falls with the square of fade. With the defaults that
    // is 0.48 s; at 0.24 s fade is 0.5 and the reach is 0.018 * 0.25 = 0.0045.
    const float fade = std::max(0.0f, 1.0f - beat_ / (0.6f * beatSeconds));
    auto& fx = qh::Random::Effects();
    const float a = shake * fade * fade;
    // Offsets start from the saved home, not the last position, so the shake cannot drift.
    camera_->transform.localPosition = cameraHome_ + glm::vec3(fx.Range(-a, a), fx.Range(-a, a), 0.0f);
  }
  if (beat_ >= beatSeconds) End();
}

void CutBeat::OnDisable() {
  if (beat_ >= 0.0f) End();
}

void CutBeat::Dump(nlohmann::json& out) const { out["beat"] = beat_; }
