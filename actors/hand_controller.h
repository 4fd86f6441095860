#pragma once
// The player's hand: turns a single held finger into grabs of money pieces, faster and
// faster with a growing bonus, and notices when a knife lands on it.
#include <functional>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/routine/routine.h"
#include "engine/ui/text.h"
#include "levels/game_data.h"

namespace qh {
class AudioSource;
}
class GameManager;

class HandController : public qh::Behaviour {
  QH_TYPE(HandController)
 public:
  using AniCallBack = std::function<void()>;

  HandController();

 private:
  std::vector<qh::Ref<qh::GameObject>> _moneyList;  // stays empty: grabs use the game's moneyList

 public:
  qh::Ref<qh::Animator> HandAnimator;
  static inline qh::Ref<HandController> _insdence;

 private:
  qh::Ref<qh::AudioSource> HandAudio;

 public:
  std::vector<GameData> _gameDataList;  // unused

 private:
  qh::Ref<GameManager> _gameManager;  // unused
  qh::Touch fingerTouch;              // unused
  float timeCount = 0.0f;             // seconds the touch has been held still
  float nextEventTime = 0.0f;         // game clock after which the next held grab may come

 public:
  // Class-wide: the game resets them at level changes and restarts.
  static inline float timeRate = 0.4f;
  static inline float maxTimerate = 0.4f;

 private:
  float minTimerate;

 public:
  int extraScore = 0;  // held grabs so far in this streak

 private:
  std::vector<qh::AnimatorClipInfo> animatorinfo;
  std::string current_animation;
  float m_CurrentClipLength = 0.0f;

 public:
  qh::RoutineHandle coroutine;  // the revival countdown, stopped by the game

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnCollisionEnter(const qh::Collision& collision) override;

  void RewardDisplay();
  // A new game in the same scene: the hand as a freshly made one (its animator in its
  // default state with default parameters, no streak, no timers).
  void NewGame();
  void AniPlay(qh::Ref<qh::Animator> animator, AniCallBack aniCallBack);

  void Dump(nlohmann::json& out) const override;

  QH_METHODS(HandController, QH_METHOD(RewardDisplay))

 private:
  void HandMove(bool _gameState);
  void GetMoney();
  void HandMoveEvent();
  void GetScoreAndMoney();
  void TakeTopMoney();
  qh::Routine RewardDestroy(qh::Ref<qh::GameObject> ActiveGO);
  qh::Routine DelayAni(qh::Ref<qh::Animator> animator, AniCallBack aniCallBack);
  void SetSpeed(float speed);

  void SyncNewestLabel();

  bool loggedStill_ = false;  // the still-hold log line is written once per hold
  qh::Ref<qh::Text> newestLabel_;  // the reward label made during this Update
};
