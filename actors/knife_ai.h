#pragma once
// A knife's strike cycle: count running-game time, wind up at the level's ready speed,
// wait a moment, cut. Also its own effects when it lands on the desk or a hand.
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/routine/routine.h"

namespace qh {
class AudioSource;
}

class KnifeAI : public qh::Behaviour {
  QH_TYPE(KnifeAI)
 public:
  qh::Ref<qh::Animator> knifeAnimator;
  // The knife that most recently started; the game arms isKniNextLevelAni through it.
  static inline qh::Ref<KnifeAI> _instance;

 private:
  qh::Ref<qh::AudioSource> knifeAudioSource;

 public:
  float cutInterval = 0.0f;
  float _kCutIntervalMin = 0.0f;
  float _kCutIntervalMax = 0.0f;

 private:
  float _kReadySpeedValue = 0.0f;  // unused: the ready speed is read from the game
  int playAniRan = 0;
  float _timeCount = 0.0f;
  qh::RoutineHandle coroutine;
  bool isPlayKnifeReady = false;
  float KRdyIdelRndWaitTime = 0.0f;
  std::string m_ClipName;                           // unused
  std::vector<qh::AnimatorClipInfo> animatorinfo;   // unused
  std::string current_animation;                    // unused
  float m_CurrentClipLength = 0.0f;                 // unused

 public:
  bool isKniNextLevelAni = false;

  // Property: running-game time since the start of the latest cycle.
  float timeCount() const { return _timeCount; }
  void timeCount(float value) { _timeCount = value; }

  // Read-only views for tools and tests.
  float readyIdleWait() const { return KRdyIdelRndWaitTime; }
  bool readySpeedArmed() const { return isPlayKnifeReady; }

  void Start() override;
  void Update() override;
  void OnCollisionEnter(const qh::Collision& collision) override;
  void Dump(nlohmann::json& out) const override;

 private:
  void KnifeCut(bool _gameState);
  qh::Routine PlayKnifeCutAni1(float _KRdyIdelRndWaitTime);
  qh::Routine PlayKnifeCutAni2(float _KRdyIdelRndWaitTime);
  bool AnimatorIsPlaying() const;
  bool AnimatorIsPlaying(const std::string& stateName) const;
};
