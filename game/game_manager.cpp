// The game controller: creation, the first-frame start-up, the frame tick with the
// network watch, tips, the money text, the local profile and the leaderboard snapshot.
#include "game/game_manager.h"

#include <nlohmann/json.hpp>

#include "actors/hand_controller.h"
#include "actors/knife_ai.h"
#include "engine/assets/resources.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/net/network.h"
#include "engine/prefs/player_prefs.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/event_system.h"
#include "game/game_replays.h"
#include "game/pending_high_scores.h"
#include "leaderboard/leader_board_manager.h"
#include "levels/level_from_json.h"
#include "profile/prefs_keys.h"

using qh::Debug::Log;

void GameManager::Awake() {
  isADLoad = false;
  _gameDataList = &LevelFromJson::gameDataList;
  _instance = this;
  deskTexLists.clear();
}

void GameManager::Start() {
  // A short table would send play past its last row; refuse to start instead.
  std::string tableProblem;
  tableReady_ = LevelFromJson::HasFullTable(&tableProblem);
  if (!tableReady_) {
    qh::Debug::LogError("Play cannot start: " + tableProblem);
    if (TestTipsText) {
      SetActive(qh::Ref<qh::GameObject>(&TestTipsText->gameObject()), true);
      TestTipsText->text = "The level table is incomplete; play cannot start.\n" + tableProblem;
    }
  }

  // Desk textures, by number (an empty entry where one is missing).
  for (std::int32_t i = 0; i < deskTexCount; ++i)
    deskTexLists.push_back(qh::Resources::Load<qh::Texture>("DeskTex/" + std::to_string(i)));

  // A fresh game: nothing rewarded yet, the revival countdown full.
  rewardScoreCount = 0;
  countdownTime = 5;

  // The chosen hand; its creation publishes HandController::_insdence.
  const std::string handName =
      qh::PlayerPrefs::GetString(PrefsKeys::handPrefab, PrefsKeys::kHandPrefabPlayDefault);
  qh::Prefab handTemplate = qh::Resources::LoadPrefab("Hands/" + handName);
  if (!handTemplate && handName != PrefsKeys::kHandPrefabPlayDefault) {
    qh::Debug::LogError("No hand model \"" + handName + "\"; using " +
                        std::string(PrefsKeys::kHandPrefabPlayDefault));
    handTemplate = qh::Resources::LoadPrefab("Hands/" + std::string(PrefsKeys::kHandPrefabPlayDefault));
  }
  if (handTemplate) handPrefabs = qh::Instantiate(handTemplate);

  // Play's sounds come from this object's own source.
  gameAudio = gameObject().GetComponent<qh::AudioSource>();

  // The player's profile, from the settings store.
  localUserData = UserData();
  GetLocalData();

  // A fresh board snapshot; adds that never reached the service go again first.
  _userDatasList = std::make_shared<UserDataList>();
  _weekDatasList = nullptr;
  GetNetLeaderboardData();

  // The play scene's name (adult or child).
  if (qh::Scene* active = qh::SceneManager::ActiveScene()) scene = active->name;

  // Flags: element i is the flag of country index i, image i + 1.
  countrySpirteArr.assign(countryCount, nullptr);
  for (std::int32_t i = 0; i < countryCount; ++i)
    countrySpirteArr[i] = qh::Resources::Load<qh::Sprite>(countryFileName + "/" + std::to_string(i + 1));

  // Play runs only on a complete level table.
  gameState = tableReady_;
  // The game's seed and its recording, before anything of play draws a number.
  if (tableReady_) GameReplays::BeginGame(*this, true);

  // The hand's animator: the money target waits for the hand to idle.
  if (HandController::_insdence) _HandAnimator = HandController::_insdence->HandAnimator;

  // The first knife.
  if (qh::GameObject* weapons = qh::Find("Weapons"); weapons && !Knifes.empty() && Knifes[0]) {
    qh::GameObject* knife = qh::Instantiate(Knifes[0]);
    knife->transform.SetParent(&weapons->transform, true);
    CurrentKnife = knife;
  } else {
    qh::Debug::LogError("No \"Weapons\" object or no knife template: no knife in play");
  }

  // The money stack is built under this object.
  moneyManager = qh::Find("MoneyManager");

  // The starting level: its title, its row of the table and its money stack.
  if (tableReady_) {
    if (const GameData* row = Row(currentLevel)) SetLevelTitle(row->level);
    ApplyRow(currentLevel);
    MoneyBorn();
  }

  // The board is fetched again every two seconds, so other players' scores show up.
  InvokeRepeating("GetNetLeaderboardData", 1.0f, 2.0f);
}

void GameManager::Update() {
  // The labels, from the store and the score, every tick.
  MoneyFormatConversion(currentTotalMoneyText,
                        qh::PlayerPrefs::GetInt(PrefsKeys::UserTotalMoney, PrefsKeys::kUserTotalMoneyDefault));
  SetText(currentScoreText, std::to_string(currentScore));

  // Money target, once the hand has idled a moment.
  const GameData* row = Row(currentLevel);
  if (row && currentMoney >= row->passMoney && gameState && _HandAnimator) {
    const qh::AnimatorStateInfo hand = _HandAnimator->GetCurrentAnimatorStateInfo(0);
    if (hand.IsName("HandIdle") && hand.normalizedTime > 0.1f) {
      gameState = false;
      Victory();
    }
  }

  // The desk's level-change animation: play waits for it, then desk and knife change.
  if (DeskAnimator) {
    const qh::AnimatorStateInfo desk = DeskAnimator->GetCurrentAnimatorStateInfo(0);
    if (desk.IsName("NextLevel")) {
      if (desk.normalizedTime < 1.0f) {
        gameState = false;
      } else {
        gameState = true;
        ChangeDesk();
        ChangeKnife();
        DeskAnimator->Play("DeskAppear");
        Log("当前武器名称：" + (CurrentKnife ? CurrentKnife->name : std::string()));
        if (KnifeAI::_instance) KnifeAI::_instance->isKniNextLevelAni = true;
      }
    }
  }

  // Network watch: say once when it comes back, warn once after two seconds without.
  if (qh::Network::IsReachable()) {
    if (!isWarn) {
      isWarn = true;
      _GMDisplayTips(TestTipsText, "The network is connected.");
    }
  } else {
    noNetWorkCount += qh::Time::deltaTime();
    if (noNetWorkCount > 2.0f && isWarn) {
      isWarn = false;
      _GMDisplayTips(TestTipsText, kNoNetworkWarning);
    }
  }
}

void GameManager::OnDestroy() {
  GameReplays::AbandonGame();
  if (_instance.get() == this) _instance = nullptr;
}

// ---- tips ----

void GameManager::_GMDisplayTips(qh::Ref<qh::Text> text, std::string content) {
  if (!text) return;
  qh::Ref<qh::GameObject> go(&text->gameObject());
  go->SetActive(true);
  text->text = std::move(content);
  StartCoroutine(GMGoDisappear(go));
}

qh::Routine GameManager::GMGoDisappear(qh::Ref<qh::GameObject> TextGo) {
  co_await qh::Wait(3.0f);
  if (TextGo) TextGo->SetActive(false);
}

void GameManager::_GMDisplayGo(qh::Ref<qh::GameObject> go) {
  if (!go) return;
  go->SetActive(true);
  StartCoroutine(GMGoDisappearShort(go));
}

qh::Routine GameManager::GMGoDisappearShort(qh::Ref<qh::GameObject> GO) {
  co_await qh::Wait(1.4f);
  if (GO) GO->SetActive(false);
}

// ---- money text ----

std::string GameManager::MoneyText(std::int32_t totalMoney) {
  if (totalMoney < 100000) return std::to_string(totalMoney);
  return std::to_string(totalMoney / 1000) + "K";
}

void GameManager::MoneyFormatConversion(qh::Ref<qh::Text> moneyText, std::int32_t totalMoney) {
  SetText(moneyText, MoneyText(totalMoney));
}

// ---- local profile ----

void GameManager::GetLocalData() {
  localUserData.userName = qh::PlayerPrefs::GetString(PrefsKeys::LocalUserName, PrefsKeys::kLocalUserNameDefault);
  localUserData.score = qh::PlayerPrefs::GetInt(PrefsKeys::LocalUserScore, PrefsKeys::kLocalUserScoreDefault);
  localUserData.countryIndex =
      qh::PlayerPrefs::GetInt(PrefsKeys::LocalUserCountryID, PrefsKeys::kLocalUserCountryIDDefault);
}

void GameManager::SaveUserData(const UserData& indexUserData) {
  qh::PlayerPrefs::SetString(PrefsKeys::LocalUserName, indexUserData.userName);
  Log("保存的名字：" + qh::PlayerPrefs::GetString(PrefsKeys::LocalUserName, PrefsKeys::kLocalUserNameDefault));
  qh::PlayerPrefs::SetInt(PrefsKeys::LocalUserScore, indexUserData.score);
  qh::PlayerPrefs::SetInt(PrefsKeys::LocalUserCountryID, indexUserData.countryIndex);
}

void GameManager::SubmitHighScore(const UserData& userData, std::function<void()> taken) {
  PendingHighScores::Submit(*this, userData, std::move(taken));
}

// ---- leaderboard snapshot ----

void GameManager::GetNetLeaderboardData() {
  qh::Ref<GameManager> self(this);
  StartCoroutine(LeaderBoardManager::GetHighScore([self](UserDataListPtr datas) {
    if (self) self->GetHighScoreCallBack(std::move(datas));
  }));
  StartCoroutine(LeaderBoardManager::GetHighScore(
      [](UserDataListPtr datas) {
        _weekDatasList = datas ? std::make_shared<UserDataList>(*datas) : std::make_shared<UserDataList>();
      },
      BoardQuery{.thisWeek = true, .country = std::nullopt}));
  // Each fetch cycle also sends again the adds that have not been taken yet.
  PendingHighScores::Retry(*this);
}

void GameManager::GetHighScoreCallBack(UserDataListPtr datas) {
  auto fresh = std::make_shared<UserDataList>();
  if (datas) fresh->assign(datas->begin(), datas->end());
  _userDatasList = std::move(fresh);
}

// ---- small operations ----

void GameManager::CongratulationEvents() {
  if (!Effectele.empty() && Effectele[0]) qh::Instantiate(Effectele[0]);
  if (gameAudio && AudioClip.size() > 1 && AudioClip[1]) {
    gameAudio->clip = AudioClip[1];
    gameAudio->Play();
  }
}

void GameManager::AniPlay(qh::Ref<qh::Animator> animator, std::string aniName, AniCallBack aniCallBack) {
  if (!animator) return;
  animator->Play(aniName);
  StartCoroutine(DelayAni(animator, std::move(aniCallBack)));
}

qh::Routine GameManager::DelayAni(qh::Ref<qh::Animator> animator, AniCallBack aniCallBack) {
  // The length of the state current now (a request made this frame is not applied yet).
  const float length = animator ? animator->GetCurrentAnimatorStateInfo(0).length : 0.0f;
  co_await qh::Wait(length);
  if (aniCallBack) aniCallBack();
}

void GameManager::CloseBtn() {
  qh::GameObject* pressed = qh::EventSystem::currentSelectedGameObject();
  if (pressed && pressed->parent()) pressed->parent()->SetActive(false);
}

void GameManager::FirstLogin() {}

// ---- helpers ----

const GameData* GameManager::Row(std::int32_t index) const {
  if (!_gameDataList || index < 0 || static_cast<std::size_t>(index) >= _gameDataList->size()) return nullptr;
  return &(*_gameDataList)[static_cast<std::size_t>(index)];
}

void GameManager::ApplyRow(std::int32_t index) {
  const GameData* row = Row(index);
  if (!row) {
    qh::Debug::LogError("Level table has no row " + std::to_string(index));
    return;
  }
  _kCutIntervalMin = row->kCutIntervalMin;
  _kCutIntervalMax = row->kCutIntervalMax;
  _kReadySpeed = row->kReadySpeed;
}

void GameManager::SetLevelTitle(const std::string& text) { SetText(LevelMeshPro, text); }

void GameManager::SetActive(const qh::Ref<qh::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}

void GameManager::SetText(const qh::Ref<qh::Text>& label, const std::string& text) {
  if (label) label->text = text;
}

void GameManager::Dump(nlohmann::json& out) const {
  out["gameState"] = gameState;
  out["currentLevel"] = currentLevel;
  out["currentMoney"] = currentMoney;
  out["currentScore"] = currentScore;
  out["thisTimeearnTotalMoney"] = thisTimeearnTotalMoney;
  out["isRevival"] = isRevival;
  out["isADLoad"] = isADLoad;
  out["countdownTime"] = countdownTime;
  out["numIndex"] = numIndex;
  out["moneyPieces"] = static_cast<int>(moneyList.size());
  out["currentKnife"] = CurrentKnife ? CurrentKnife->name : std::string();
  out["bossCopy"] = bossCopyGO ? bossCopyGO->name : std::string();
  out["snapshot"] = _userDatasList ? static_cast<int>(_userDatasList->size()) : 0;
  nlohmann::json names = nlohmann::json::array();
  if (_userDatasList)
    for (const UserData& u : *_userDatasList) names.push_back(u.userName + ":" + std::to_string(u.score));
  out["snapshotEntries"] = std::move(names);
  out["localUserData"] = {{"userName", localUserData.userName},
                          {"score", localUserData.score},
                          {"countryIndex", localUserData.countryIndex}};
  out["tableReady"] = tableReady_;
}
