/*
 * Turns a single touch into grabs, and a blade's contact into the end of a game. Update feeds the
 * touch phase to HandMove: a release with no held grab is one tap grab, while a still finger runs
 * GetMoney, whose grabs come faster and score more. Both paths pay through GetScoreAndMoney, make
 * a label and take the last piece of the game's moneyList. OnCollisionEnter clears gameState,
 * which stops further grabs. GameManager::_instance must be set before Start runs.
 */
#include "actors/hand_controller.h"

#include <string>

#include <nlohmann/json.hpp>

#include "actors/knife_edge.h"
#include "engine/assets/resources.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/saturate.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/prefs/player_prefs.h"
#include "engine/prefs/prefs_change.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/game_manager.h"
#include "profile/prefs_keys.h"

using qh::Debug::Log;

namespace {
void SetLabel(const qh::Ref<qh::Text>& label, const std::string& text) { label->text = text; }
}  // namespace

HandController::HandController() : minTimerate(0.12f) {}

void HandController::Awake() {
  HandAnimator = gameObject().GetComponent<qh::Animator>();
  _insdence = this;
}

void HandController::Start() {
  GameManager::_instance->isRevival = true;
  _moneyList.clear();
  HandAudio = gameObject().GetComponent<qh::AudioSource>();
  if (HandAnimator) {
    animatorinfo = HandAnimator->GetCurrentAnimatorClipInfo(0);
    if (!animatorinfo.empty()) {
      current_animation = animatorinfo[0].clipName;
      m_CurrentClipLength = animatorinfo[0].clipLength;
    }
  }
}

void HandController::Update() {
  HandMove(GameManager::_instance->gameState);

  auto info = HandAnimator->GetCurrentAnimatorStateInfo(0);
  if (info.IsName("HandCutOff") && info.normalizedTime > 1.0f) HandAnimator->Play("HandCutOffIdle");

  // Read again, since Play above may have changed the state.
  info = HandAnimator->GetCurrentAnimatorStateInfo(0);
  // A streak's grabs run at 1.5; between them the hand moves at normal speed.
  if (!info.IsName("handMoveAni") && extraScore > 1) SetSpeed(1.0f);

  SyncNewestLabel();
  newestLabel_ = nullptr;
}

void HandController::NewGame() {
  if (HandAnimator) {
    HandAnimator->SetEnabled(false);
    HandAnimator->SetEnabled(true);
    SetSpeed(1.0f);
  }
  extraScore = 0;
  timeCount = 0.0f;
  // GetMoney compares this with the game clock, so a leftover value could hold back the new game's
  // first held grab.
  nextEventTime = 0.0f;
  timeRate = maxTimerate;
  loggedStill_ = false;
  _moneyList.clear();
}

void HandController::SyncNewestLabel() {
  auto* gm = GameManager::_instance.get();
  if (newestLabel_ && gm && gm->rewardScoreText) newestLabel_->text = gm->rewardScoreText->text;
}

void HandController::SetSpeed(float speed) { HandAnimator->speed = speed; }

void HandController::HandMove(bool _gameState) {
  // Exactly one finger counts: with a second one down no phase is handled, and the streak and its
  // timers stand still.
  if (!_gameState || qh::Input::touchCount() != 1) return;
  // A finger on a button is pressing the button, not grabbing.
  if (qh::UISystem::PressBeganOnControl()) return;
  const qh::TouchPhase phase = qh::Input::GetTouch(0).phase;

  if (phase == qh::TouchPhase::Stationary) {
    // Once per still hold, not every frame: a held finger would flood the log.
    if (!loggedStill_) Log("手指按住不动，开始计时");
    loggedStill_ = true;
    GetMoney();
  } else if (phase == qh::TouchPhase::Ended) {
    loggedStill_ = false;
    Log("手指抬起 extraScore: " + std::to_string(extraScore));
    auto& gm = GameManager::_instance;
    // No held grab came during this touch, so the release itself is the grab, worth 10 points.
    if (extraScore == 0) {
      if (!gm->moneyList.empty()) {
        SetSpeed(1.0f);
        HandAnimator->Play("handMoveAni");
        HandMoveEvent();
      }
    } else if (extraScore >= 2) {
      // A long streak leaves the hand slow on the way back.
      SetSpeed((2.5f / static_cast<float>(extraScore)) * 2.0f);
      // Zeroed only after the speed is worked out from it: 2 grabs give 2.5, 5 give 1.0, 10 give
      // 0.5. At 0 it also keeps Update from putting that speed back to 1.
      extraScore = 0;
      timeCount = 0.0f;
      SetLabel(gm->rewardScoreText, "+10");
    }
  } else if (phase == qh::TouchPhase::Began) {
    loggedStill_ = false;
    extraScore = 0;
    timeCount = 0.0f;
    timeRate = maxTimerate;
    SetSpeed(1.0f);
  } else {
    // A moving finger keeps its streak and timeCount but adds no time to it.
    loggedStill_ = false;
  }
}

// Called on still frames, but grabs only once the clock passes nextEventTime. The first branch is
// the ramp: after 0.4 s of holding, timeRate goes 0.4, 0.26, 0.169, 0.110. With the default limits
// that makes three ramp grabs; then 0.110 is under minTimerate (0.12) and the steady branch keeps
// that interval.
void HandController::GetMoney() {
  const float now = qh::Time::time();
  timeCount += qh::Time::deltaTime();
  auto& gm = GameManager::_instance;

  if (timeCount > maxTimerate && now > nextEventTime && timeRate > minTimerate) {
    // Set before the empty check, so an empty stack is tried again at the grab interval, not on
    // every frame.
    nextEventTime = now + timeRate;
    timeRate = timeRate * 0.65f;
    SetSpeed(1.0f);
    if (gm->moneyList.empty()) return;
    HandAnimator->Play("handMoveAni");
    if (HandAudio) HandAudio->Play();
    GetScoreAndMoney();
    // The streak bonus comes on top of the 10 from GetScoreAndMoney: grabs score 10, 11, 12 and so
    // on, while money grows by 10 each time.
    gm->currentScore = qh::SaturatingAdd(gm->currentScore, extraScore);
    SetLabel(gm->rewardScoreText, "+" + std::to_string(extraScore + 10));
    RewardDisplay();
    ++extraScore;
    TakeTopMoney();
  } else if (now > nextEventTime && timeRate <= minTimerate && timeCount > minTimerate) {
    nextEventTime = now + timeRate;
    SetSpeed(1.5f);
    if (gm->moneyList.empty()) {
      Log("数组不够！");
      return;
    }
    HandAnimator->Play("handMoveAni");
    if (HandAudio) HandAudio->Play();
    gm->currentScore = qh::SaturatingAdd(gm->currentScore, extraScore);
    GetScoreAndMoney();
    RewardDisplay();
    SetLabel(gm->rewardScoreText, "+" + std::to_string(extraScore + 10));
    ++extraScore;
    TakeTopMoney();
  }
}

void HandController::TakeTopMoney() {
  auto& list = GameManager::_instance->moneyList;
  if (list.empty()) return;
  // Copied, not referenced, because pop_back destroys the list's own element.
  qh::Ref<qh::GameObject> top = list.back();
  list.pop_back();
  if (top) qh::Destroy(top.get());
}

// The tap grab. It pays before it looks at the stack, so the caller must first check that
// moneyList is not empty, as HandMove does.
void HandController::HandMoveEvent() {
  timeCount = 0.0f;
  timeRate = maxTimerate;
  if (HandAudio) HandAudio->Play();
  GetScoreAndMoney();
  RewardDisplay();
  auto& gm = GameManager::_instance;
  SetLabel(gm->rewardScoreText, "+10");
  if (gm->moneyList.empty()) {
    Log("数组不够！");
  } else {
    TakeTopMoney();
  }
}

void HandController::GetScoreAndMoney() {
  auto& gm = GameManager::_instance;
  gm->currentScore = qh::SaturatingAdd(gm->currentScore, 10);
  gm->currentMoney = qh::SaturatingAdd(gm->currentMoney, 10);
  // Stored at every grab, so a game cut short keeps what it earned.
  qh::PlayerPrefs::Commit(qh::PrefsChange().AddInt(PrefsKeys::UserTotalMoney, 10));
  Log("grab: +10");
  gm->thisTimeearnTotalMoney = qh::SaturatingAdd(gm->thisTimeearnTotalMoney, 10);
}

void HandController::RewardDisplay() {
  qh::Prefab prefab = qh::Resources::LoadPrefab("RewardScoreText");
  if (!prefab) return;  // LoadPrefab has logged the missing path
  qh::GameObject* copy = qh::Instantiate(prefab);
  if (!copy) return;
  qh::GameObject* display = qh::Find("RewardDisplay");
  if (!display) {
    Log("RewardDisplay: no scene object named \"RewardDisplay\"; reward label dropped");
    // The copy is already in the scene, and no RewardDestroy routine has been started to remove
    // it.
    qh::Destroy(copy);
    return;
  }
  copy->SetParent(display);  // keeps the template's local placement
  // A label shows the points of its own grab: a steady grab writes the text after making
  // the label, so the label is brought up to date once the grab is done (end of Update).
  newestLabel_ = copy->GetComponentInChildren<qh::Text>(true);
  SyncNewestLabel();
  StartCoroutine(RewardDestroy(copy));
}

qh::Routine HandController::RewardDestroy(qh::Ref<qh::GameObject> ActiveGO) {
  co_await qh::Wait(1.0f);
  // Tested after the wait, because the label may have been destroyed during that second.
  if (ActiveGO) qh::Destroy(ActiveGO.get());
}

void HandController::OnCollisionEnter(const qh::Collision& collision) {
  Log("手被切到了！");
  HandAnimator->SetBool("BackIdle", false);
  if (collision.tag != "Weapon") return;

  auto& gm = GameManager::_instance;
  // A blade that was already falling when the game stopped (a cut, a level change, an
  // open revival panel) must not end the game a second time.
  if (!gm->gameState) return;
  // One strike cuts once, however often its blade meets the hand.
  if (collision.gameObject) {
    // Claimed after the gameState check, so a contact while the game is stopped does not use up
    // the strike. A weapon without a KnifeEdge has no such limit.
    if (auto* edge = collision.gameObject->GetComponent<KnifeEdge>(); edge && !edge->ClaimCut()) return;
  }

  SetSpeed(1.0f);
  HandAnimator->Play("HandCutOff");
  if (gm->gameAudio && !gm->AudioClip.empty() && gm->AudioClip[0]) {
    gm->gameAudio->clip = gm->AudioClip[0];
    gm->gameAudio->Play();
  } else {
    Log("HandController: no cut sound (game audio source or clip 0 missing)");
  }
  gm->gameState = false;
  gm->ShowPlayControls(false);

  // Level 5 is the first that can offer a revival; level 4 goes straight to Lose. The offer clears
  // isRevival, so the next cut loses unless the flag has been set again.
  if (gm->isADLoad && gm->isRevival && gm->currentLevel >= 5) {
    if (gm->RevivalPanal) gm->RevivalPanal->SetActive(true);
    coroutine = StartCoroutine(gm->CountdownToRevival());
    gm->isRevival = false;
  } else {
    gm->Lose();
  }
}

void HandController::AniPlay(qh::Ref<qh::Animator> animator, AniCallBack aniCallBack) {
  StartCoroutine(DelayAni(std::move(animator), std::move(aniCallBack)));
}

// Waits a tenth of the current state's length: a 2 s state calls back after 0.2 s. The parameters
// are taken by value so that they live in the routine across the wait.
qh::Routine HandController::DelayAni(qh::Ref<qh::Animator> animator, AniCallBack aniCallBack) {
  Log("HandController DelayAni");
  const float length = animator->GetCurrentAnimatorStateInfo(0).length;
  co_await qh::Wait(length / 10.0f);
  if (aniCallBack) aniCallBack();
}

void HandController::Dump(nlohmann::json& out) const {
  out["extraScore"] = extraScore;
  out["timeCount"] = timeCount;
  out["nextEventTime"] = nextEventTime;
  out["timeRate"] = timeRate;
}
