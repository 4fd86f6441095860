/*
 * Drives a knife from the game's running time and the animator's current state. Update sets the
 * animator speed for the ready states, lets KniNextLevel cancel waiting cuts, and last calls
 * KnifeCut. That counts time and, when the interval is over, plays KnifeReady at once and leaves a
 * coroutine to play the cut after a random wait.
 */
#include "actors/knife_ai.h"

#include <nlohmann/json.hpp>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/prefab.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "game/game_manager.h"

void KnifeAI::Start() {
  isKniNextLevelAni = true;
  isPlayKnifeReady = true;
  knifeAnimator = gameObject().GetComponent<qh::Animator>();
  _instance = this;
  knifeAudioSource = gameObject().GetComponent<qh::AudioSource>();
  // A new knife's first strike ignores the level's range.
  cutInterval = qh::Random::Range(0.3f, 4.0f);
}

void KnifeAI::Update() {
  auto& gm = GameManager::_instance;

  auto info = knifeAnimator->GetCurrentAnimatorStateInfo(0);
  // This block and the next pass isPlayKnifeReady back and forth: KnifeReady sets the game's ready
  // speed once and clears it, KnifeReadyIdle restores speed 1 once and sets it again.
  if (info.IsName("KnifeReady") && info.normalizedTime < 1.0f && isPlayKnifeReady) {
    knifeAnimator->speed = gm->_kReadySpeed;
    isPlayKnifeReady = false;
  }

  info = knifeAnimator->GetCurrentAnimatorStateInfo(0);
  if (info.IsName("KnifeReadyIdle") && info.normalizedTime < 1.0f && !isPlayKnifeReady) {
    knifeAnimator->speed = 1.0f;
    isPlayKnifeReady = true;
  }

  info = knifeAnimator->GetCurrentAnimatorStateInfo(0);
  if (info.IsName("KniNextLevel")) {
    // A cut still waiting in its coroutine would otherwise fall after the level change. The flag
    // limits the cancel to once per pass, and is set again when the state has played through.
    if (info.normalizedTime < 1.0f && isKniNextLevelAni) {
      qh::Debug::Log("KniNextLevel：取消等待中的切刀");
      StopAllCoroutines();
      isKniNextLevelAni = false;
    }
    if (info.normalizedTime >= 1.0f) isKniNextLevelAni = true;
  }

  KnifeCut(gm->gameState);
}

void KnifeAI::KnifeCut(bool _gameState) {
  // While the game is stopped the count is kept, not cleared, so the knife goes on from where it
  // was.
  if (!_gameState) return;
  auto& gm = GameManager::_instance;
  // Limits are copied every running frame, but cutInterval is drawn only when a cycle starts, so a
  // changed range first counts in the interval drawn next.
  _kCutIntervalMin = gm->_kCutIntervalMin;
  _kCutIntervalMax = gm->_kCutIntervalMax;
  _timeCount += qh::Time::deltaTime();
  if (!(_timeCount > cutInterval)) return;

  // The draws keep this order so a seed gives the same game.
  KRdyIdelRndWaitTime = qh::Random::Range(0.5f, 1.0f);
  cutInterval = qh::Random::Range(_kCutIntervalMin, _kCutIntervalMax);
  playAniRan = qh::Random::Range(0, 4);
  knifeAnimator->Play("KnifeReady");
  // Only a 3 picks KnifeCut; the other draws go to KnifeCut2.
  if (playAniRan == 3) {
    coroutine = StartCoroutine(PlayKnifeCutAni1(KRdyIdelRndWaitTime));
  } else {
    coroutine = StartCoroutine(PlayKnifeCutAni2(KRdyIdelRndWaitTime));
  }
  // The next interval runs from the wind-up, not from the cut: with a wait of 0.7 and a new
  // interval of 3.0, about 2.3 seconds pass between the cut's start and the next wind-up.
  _timeCount = 0.0f;
}

qh::Routine KnifeAI::PlayKnifeCutAni1(float _KRdyIdelRndWaitTime) {
  co_await qh::Wait(_KRdyIdelRndWaitTime);
  knifeAnimator->Play("KnifeCut");
  qh::Debug::Log("协程开始运行1");
}

qh::Routine KnifeAI::PlayKnifeCutAni2(float _KRdyIdelRndWaitTime) {
  co_await qh::Wait(_KRdyIdelRndWaitTime);
  knifeAnimator->Play("KnifeCut2");
}

bool KnifeAI::AnimatorIsPlaying() const {
  const auto info = knifeAnimator->GetCurrentAnimatorStateInfo(0);
  return info.length > info.normalizedTime;
}

bool KnifeAI::AnimatorIsPlaying(const std::string& stateName) const {
  return AnimatorIsPlaying() && knifeAnimator->GetCurrentAnimatorStateInfo(0).IsName(stateName);
}

void KnifeAI::OnCollisionEnter(const qh::Collision& collision) {
  auto& gm = GameManager::_instance;
  if (collision.name == "Desk") {
    qh::Instantiate(gm->Sparks);
    // Clip 4 is the fifth entry, hence the size test before indexing.
    if (knifeAudioSource && gm->AudioClip.size() > 4 && gm->AudioClip[4]) {
      knifeAudioSource->clip = gm->AudioClip[4];
      knifeAudioSource->Play();
    } else {
      qh::Debug::Log("KnifeAI: no desk-hit sound (audio source or clip 4 missing)");
    }
  }
  if (collision.tag == "Hands") qh::Instantiate(gm->BloodPoolGrowing);
}

void KnifeAI::Dump(nlohmann::json& out) const {
  out["timeCount"] = _timeCount;
  out["cutInterval"] = cutInterval;
  out["waitTime"] = KRdyIdelRndWaitTime;
  out["playAniRan"] = playAniRan;
  out["isPlayKnifeReady"] = isPlayKnifeReady;
  out["isKniNextLevelAni"] = isKniNextLevelAni;
}
