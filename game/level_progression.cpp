// Level progression: the level change on desk, hand and knife, the next desk texture,
// knife or boss, the final stage, the money stack, and a new game or the way out.
#include <algorithm>
#include <cstdint>
#include <string>

#include "actors/hand_controller.h"
#include "actors/knife_ai.h"
#include "ads/admob_ads.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/render/mesh_renderer.h"
#include "game/game_manager.h"
#include "game/game_replays.h"
#include "levels/level_from_json.h"

using qh::Debug::Log;

namespace {

constexpr std::int32_t kFinalStage = LevelFromJson::kFinalStage;

bool IsBossLevel(std::int32_t level) { return level >= 4 && level < kFinalStage && (level - 4) % 5 == 0; }

// Off and on (back to its default state), then the level-change motion.
void PlayNextLevelOn(const qh::Ref<qh::GameObject>& knife) {
  if (!knife) return;
  qh::Animator* animator = knife->GetComponent<qh::Animator>();
  if (!animator) return;
  animator->SetEnabled(false);
  animator->SetEnabled(true);
  animator->Play("KniNextLevel");
}

// A copy at the template's own place, then parented keeping that world placement.
qh::GameObject* CreateUnder(const qh::Prefab& prefab, const char* parentName) {
  if (!prefab) return nullptr;
  qh::GameObject* parent = qh::Find(parentName);
  if (!parent) {
    qh::Debug::LogError(std::string("No \"") + parentName + "\" object in the scene");
    return nullptr;
  }
  qh::GameObject* made = qh::Instantiate(prefab);
  made->transform.SetParent(&parent->transform, true);
  return made;
}

void PlayOn(qh::GameObject* go, const char* state) {
  if (!go) return;
  if (qh::Animator* animator = go->GetComponent<qh::Animator>()) animator->Play(state);
}

}  // namespace

void GameManager::Victory() {
  if (!tableReady_) return;  // play never started: there is no level to leave
  // The final stage has no next level: its target (a game started there) or a press ends
  // it the way the stage ends when reached, after the desk's level change.
  if (currentLevel >= kFinalStage) {
    Log("Victory at the final stage: the game ends as cleared");
    if (DeskAnimator) {
      DeskAnimator->Play("NextLevel");
    } else {
      ChangeKnife();
    }
    return;
  }
  // The next level; desk and hand play their level change.
  currentLevel += 1;
  if (DeskAnimator) DeskAnimator->Play("NextLevel");
  Log("进入下一关！");
  if (_HandAnimator) _HandAnimator->Play("HandNextLevel");
  // The knife and any boss copy play their level change from its start.
  PlayNextLevelOn(CurrentKnife);
  PlayNextLevelOn(bossCopyGO);
  // The grab timer starts slow again.
  HandController::timeRate = HandController::maxTimerate;
  // The new level's title; the final stage is "Max".
  if (currentLevel <= LevelFromJson::kLastLevel) {
    if (const GameData* row = Row(currentLevel)) SetLevelTitle(row->level);
  } else if (currentLevel == kFinalStage) {
    SetLevelTitle("Max");
  }
  // A new money stack after the desk has changed, the new row's settings, no money yet.
  Invoke("MoneyBorn", 1.6f);
  ApplyRow(currentLevel);
  currentMoney = 0;
  // The hand's extra score and animation speed start over.
  if (HandController::_insdence) HandController::_insdence->extraScore = 0;
  if (_HandAnimator) _HandAnimator->speed = 1.0f;
}

void GameManager::CheatingMode() {
  GameReplays::Disqualify("the developer's next-level control was pressed");
  Victory();
}

void GameManager::ChangeDesk() {
  if (currentLevel > LevelFromJson::kLastLevel || currentLevel % 2 == 0) return;
  const int t = qh::Random::Range(0, deskTexCount);
  if (deskMeshRenderer && deskMeshRenderer->material && t >= 0 && static_cast<std::size_t>(t) < deskTexLists.size())
    deskMeshRenderer->material->mainTexture = deskTexLists[static_cast<std::size_t>(t)];
  if (DeskAnimator) DeskAnimator->Play("DeskAppear");
}

void GameManager::ChangeKnife() {
  if (IsBossLevel(currentLevel)) {
    _GMDisplayGo(BossComeUI);
    if (gameAudio && AudioClip.size() > 3 && AudioClip[3]) {
      gameAudio->clip = AudioClip[3];
      gameAudio->Play();
    }
    Log("numIndex: " + std::to_string(numIndex));
    Log("第" + std::to_string(currentLevel) + "关BOSS");
    if (numIndex < 0 || static_cast<std::size_t>(numIndex) >= Bosses.size() || !Bosses[numIndex]) {
      qh::Debug::LogError("No boss template " + std::to_string(numIndex) + "; the knife stays");
      return;
    }
    // The tag look-up would find the boss copy as well: remove what we hold directly.
    if (CurrentKnife) qh::Destroy(CurrentKnife.get());
    if (bossCopyGO) qh::Destroy(bossCopyGO.get());
    qh::GameObject* boss = CreateUnder(Bosses[numIndex], "Weapons");
    CurrentKnife = boss;
    PlayOn(boss, "KnifeAppear");
    qh::GameObject* copy = CreateUnder(Bosses[numIndex], "BossCopy");
    bossCopyGO = copy;
    PlayOn(copy, "KnifeAppear");
    numIndex += 1;
    return;
  }
  if (currentLevel == 0) return;
  if (currentLevel == kFinalStage) {
    Log("通关！");
    gameState = false;
    if (DeskAnimator) DeskAnimator->Play("DeskAppear");
    CongratulationEvents();
    Lose();
    return;
  }
  Log("执行每关的 更换Knife模型 方法");
  if (bossCopyGO) {
    const std::string copyName = bossCopyGO->name;
    qh::Destroy(bossCopyGO.get());
    bossCopyGO = nullptr;
    Log("每关的 Destroy： " + copyName);
  }
  if (CurrentKnife) qh::Destroy(CurrentKnife.get());
  if (Knifes.empty()) {
    qh::Debug::LogError("No knife templates");
    return;
  }
  const int k = qh::Random::Range(0, static_cast<int>(Knifes.size()));
  Log("每关的随机 CurrentKnifeIndex：" + std::to_string(k));
  qh::GameObject* knife = CreateUnder(Knifes[static_cast<std::size_t>(k)], "Weapons");
  CurrentKnife = knife;
  PlayOn(knife, "KnifeAppear");
}

void GameManager::MoneyBorn() {
  qh::GameObject* manager = qh::Find("MoneyManager");
  const GameData* row = Row(currentLevel);
  if (!manager || !row) {
    qh::Debug::LogError(!manager ? "No \"MoneyManager\" object: no money stack" : "No level row: no money stack");
    moneyList.clear();
    return;
  }
  const glm::vec3 p = manager->transform.position();
  // In 64 bits: a negative target minus the money of the level must not wrap.
  const std::int64_t pieces = (static_cast<std::int64_t>(row->passMoney) - currentMoney) / 10;
  _moneyCurrentCount = static_cast<std::int32_t>(pieces);  // within 32 bits once divided by 10
  // The loader refuses larger stacks; the bound stays here for a table built some other way.
  const std::int64_t made = std::clamp<std::int64_t>(pieces, 0, LevelFromJson::kMaxStackPieces);
  moneyList.clear();
  if (!money) return;
  for (std::int64_t i = 0; i < made; ++i) {
    qh::GameObject* piece = qh::Instantiate(money);
    if (!piece) {
      qh::Debug::LogError("Money piece " + std::to_string(i) + " could not be made; the stack stops there");
      break;
    }
    piece->transform.SetPosition(p + glm::vec3(0.0f, 0.002f * static_cast<float>(i), 0.0f));
    piece->transform.SetParent(&manager->transform, true);
    moneyList.emplace_back(piece);
  }
}

void GameManager::MoneyDestry() {
  for (auto& piece : moneyList)
    if (piece) qh::Destroy(piece.get());
}

void GameManager::CleanCurrentData() {
  currentScore = 0;
  currentLevel = 0;
  currentMoney = 0;
  thisTimeearnTotalMoney = 0;
  ApplyRow(0);
  if (HandController::_insdence) HandController::_insdence->extraScore = 0;
  isRevival = true;
  if (qh::GameObject* blood = qh::Find("BloodPoolGrowing")) qh::Destroy(blood);
  if (bossCopyGO) qh::Destroy(bossCopyGO.get());
  bossCopyGO = nullptr;
  if (CurrentKnife) qh::Destroy(CurrentKnife.get());
  CurrentKnife = nullptr;
  if (!Knifes.empty()) CurrentKnife = CreateUnder(Knifes[0], "Weapons");
  numIndex = 0;
}

void GameManager::ReStart() {
  Log(std::string("CleanCurrentData奖励视频是否加载：") + (AdmobAds::instance && AdmobAds::instance->rewardedLoaded() ? "True" : "False"));
  SetActive(SettleAccountsNotLBUI, false);
  gameState = tableReady_;
  ShowPlayControls(true);
  // A new game starts from the state a freshly loaded scene starts from, so that its replay
  // needs nothing of the games before it: its own seed, the first knife, a full stack at
  // once, the hand and the desk as new, nothing left pending.
  if (tableReady_) GameReplays::BeginGame(*this, false);
  CancelInvoke("MoneyBorn");
  CleanCurrentData();
  MoneyDestry();
  if (const GameData* row = Row(0)) SetLevelTitle(row->level);
  if (HandController::_insdence) HandController::_insdence->NewGame();
  if (DeskAnimator) {
    DeskAnimator->SetEnabled(false);
    DeskAnimator->SetEnabled(true);
  }
  countdownTime = 5;
  MoneyBorn();
  HandController::timeRate = HandController::maxTimerate;
  SetActive(SettleAccountsLBUI, false);
  SetActive(LBUIcongratulation, false);
  SetActive(LBUIGameClearance, false);
  SetActive(LBUIsettleAccounts, false);
}

void GameManager::BackMainUI() {
  HandController::timeRate = HandController::maxTimerate;
  SetActive(SettleAccountsNotLBUI, false);
  CleanCurrentData();
  MoneyDestry();
  if (const GameData* row = Row(0)) SetLevelTitle(row->level);
  if (_HandAnimator) _HandAnimator->SetBool("BackIdle", true);
  qh::SceneManager::LoadScene("01_Start");
}
