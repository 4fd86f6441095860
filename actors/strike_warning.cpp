/*
 * Follows the knife animator's state name from frame to frame and drives a desk mark, a sound and
 * a glint from it. Entering KnifeReady starts a warning, which grows the mark through the wind-up
 * and ends shortly after the cut begins. The glint depends on the state and its clip time alone.
 * Changes of state are found by comparing with last_.
 */
#include "actors/strike_warning.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/det_math.h"
#include "engine/core/time.h"
#include "engine/render/mesh_renderer.h"

namespace {
bool Cutting(const std::string& s) { return s == "KnifeCut" || s == "KnifeCut2"; }
bool WindingUp(const std::string& s) { return s == "KnifeReady" || s == "KnifeReadyIdle"; }
// The blade reaches the desk well inside this.
constexpr float kLanding = 0.09f;
}  // namespace

void StrikeWarning::Start() {
  if (mark) mark->SetActive(false);
  if (glint) glint->SetActive(false);
}

void StrikeWarning::ShowMark(float grown) {
  if (!mark) return;
  mark->SetActive(true);
  // Grows from a thin hint to the full strip, and beats faster as it fills.
  const float g = std::clamp(grown, 0.0f, 1.0f);
  const float beat = 0.08f * qh::dmath::sin(qh::Time::time() * (10.0f + 18.0f * g));
  // A half-grown mark (g = 0.5) has x scale 0.725, z scale 0.75 plus the beat, and alpha 0.65.
  mark->transform.localScale = glm::vec3(0.45f + 0.55f * g, 1.0f, 0.5f + 0.5f * g + beat);
  if (auto* r = mark->GetComponent<qh::MeshRenderer>()) r->SetColor(qh::Color{1.0f, 1.0f, 1.0f, 0.35f + 0.6f * g});
}

void StrikeWarning::Update() {
  auto* animator = gameObject().GetComponent<qh::Animator>();
  if (!animator) return;
  const auto info = animator->GetCurrentAnimatorStateInfo(0);
  const std::string& state = info.name;
  const float dt = qh::Time::deltaTime();
  if (state == "KnifeReady" && last_ != "KnifeReady") {
    sinceReady_ = 0.0f;
    warning_ = true;
    if (auto* audio = gameObject().GetComponent<qh::AudioSource>(); audio && whoosh) audio->PlayOneShot(whoosh, 0.9f);
  }
  if (Cutting(state) && !Cutting(last_)) sinceCut_ = 0.0f;
  // Stored only after both entry checks, which need the previous frame's state.
  last_ = state;

  if (WindingUp(state) && warning_) {
    sinceReady_ += dt;
    ShowMark(sinceReady_ / growSeconds);
  } else if (Cutting(state) && warning_) {
    sinceCut_ += dt;
    sinceReady_ += dt;
    if (sinceCut_ < kLanding) {
      ShowMark(1.0f);
    } else {
      // With this cleared, the rest of the cut falls to the last branch, and the mark stays hidden
      // until KnifeReady is entered again.
      warning_ = false;
      if (mark) mark->SetActive(false);
    }
  } else {
    warning_ = false;
    if (mark) mark->SetActive(false);
  }

  // The glint: a flash as the lift tops out.
  if (glint) {
    float flash = 0.0f;
    if (state == "KnifeReady") flash = std::clamp((info.normalizedTime - 0.55f) / 0.45f, 0.0f, 1.0f);
    if (state == "KnifeReadyIdle") flash = std::clamp(1.0f - info.normalizedTime * info.length / 0.3f, 0.0f, 1.0f);
    glint->SetActive(flash > 0.0f);
    if (flash > 0.0f) {
      // Size follows a half sine: almost nothing at flash 0 or 1, largest (0.22) at 0.5. That is
      // normalizedTime 0.775 in KnifeReady and 0.15 s into KnifeReadyIdle.
      const float s = 0.22f * qh::dmath::sin(3.14159f * flash);
      glint->transform.localScale = glm::vec3(s + 0.001f);
      glint->transform.SetLocalEulerAngles(glm::vec3(0.0f, 0.0f, 90.0f * flash));
    }
  }
}

void StrikeWarning::Dump(nlohmann::json& out) const {
  out["warning"] = warning_;
  out["markShown"] = mark && mark->activeSelf();
  out["glintShown"] = glint && glint->activeSelf();
}
