/*
 * Three separate checks share this behaviour: Start and Update write a score, OnGUI draws the
 * particle settings, and AniPlay pairs an animation with a callback through the DelayAni
 * coroutine.
 */
#include "devtools/test_partical_api.h"

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/prefs/player_prefs.h"
#include "engine/text/number.h"
#include "engine/ui/gui.h"

// An empty conversion result shows as "?", so a label never ends in a blank.
std::string TestParticalAPI::NumberText(float value) {
  std::string text = qh::text::ToChars(value);
  return text.empty() ? std::string("?") : text;
}

// The logged value is read back from the store, not taken from the argument, so the line shows
// what the store returns.
void TestParticalAPI::StoreAndLog(int value) {
  qh::PlayerPrefs::SetInt(kScoreKey, value);
  qh::Debug::Log(std::string(kScoreKey) + ": " + std::to_string(qh::PlayerPrefs::GetInt(kScoreKey)));
}

void TestParticalAPI::Start() { StoreAndLog(0); }

void TestParticalAPI::Update() {
  if (qh::Input::GetKeyDown(qh::KeyCode::Space)) StoreAndLog(1);
}

void TestParticalAPI::OnGUI() {
  if (!bloodParticle) return;
  qh::GUIStyle style;
  style.textColor = qh::Color{0.8f, 0.8f, 0.8f, 0.8f};
  style.fontSize = 30;
  qh::GUI::Label(qh::UIRect{0, 120, 500, 300}, "duration : " + NumberText(bloodParticle->duration), style);
  qh::GUI::Label(qh::UIRect{0, 150, 500, 300}, "startLifetime : " + NumberText(bloodParticle->startLifetime), style);
  qh::GUI::Label(qh::UIRect{0, 180, 500, 300}, "startDelay : " + NumberText(bloodParticle->startDelay), style);
}

void TestParticalAPI::AniPlay(qh::Ref<qh::Animator> animator, std::string aniName, AniCallBack aniCallBack) {
  if (!animator) return;
  animator->Play(aniName);
  StartCoroutine(DelayAni(animator, std::move(aniCallBack)));
}

// The parameters are taken by value because the coroutine keeps them across the wait; references
// could dangle once AniPlay has returned. With no animator the wait is 0 and the callback still
// runs.
qh::Routine TestParticalAPI::DelayAni(qh::Ref<qh::Animator> animator, AniCallBack aniCallBack) {
  // The length of the state current now: a Play of this frame is not applied yet.
  const float length = animator ? animator->GetCurrentAnimatorStateInfo(0).length : 0.0f;
  co_await qh::Wait(length);
  if (aniCallBack) aniCallBack();
}

void TestParticalAPI::PlaySphereAni() {
  if (SphereAni) SphereAni->Play("SphereJump");
}
