#pragma once
// The play scene's controller: game state, level parameters, score and money display,
// level changes and the money stack, the end of a game, the revival and the placement
// on the leaderboard. The hand, the knife, the registration panel and the ad wrapper
// reach it through _instance and read and write its public fields directly.
//
// Operations live in three files by concern: game_manager.cpp (creation, start-up, the
// frame tick, network watch, tips, money text, profile, snapshot), level_progression.cpp
// (level change, money stack, restart) and game_over.cpp (end of a game, revival, rank,
// rename).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/prefab.h"
#include "engine/image/texture.h"
#include "engine/routine/routine.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "leaderboard/user_data.h"
#include "levels/game_data.h"

namespace qh {
class AudioSource;
class MeshRenderer;
}  // namespace qh

class GameManager : public qh::Behaviour {
  QH_TYPE(GameManager)
 public:
  using AniCallBack = std::function<void()>;

  // The tip shown while the network stays away.
  static constexpr const char* kNoNetworkWarning =
      "WARNING\n It seems that your network is not connected, which will result in the final score will not be "
      "uploaded to the server.";

  // ---- statics ----
  static inline qh::Ref<GameManager> _instance;
  // Latest leaderboard snapshot, highest score first. A fetch puts a NEW list here, so a
  // holder of an older list keeps its snapshot.
  static inline UserDataListPtr _userDatasList = std::make_shared<UserDataList>();
  // This week's board, fetched beside it; null until this scene's first week fetch answers.
  static inline UserDataListPtr _weekDatasList;

  // ---- game state ----
  bool gameState = false;
  std::int32_t currentLevel = 0;  // the scene builder may give another start index
  std::int32_t currentMoney = 0;
  std::int32_t currentScore = 0;
  std::int32_t thisTimeearnTotalMoney = 0;
  bool isRevival = true;
  bool isADLoad = false;
  std::int32_t countdownTime = 5;
  std::int32_t numIndex = 0;

  // ---- level table and parameters ----
  std::vector<GameData>* _gameDataList = nullptr;  // the very list of LevelFromJson::gameDataList
  float _kCutIntervalMin = 0.0f;
  float _kCutIntervalMax = 0.0f;
  float _kReadySpeed = 0.0f;

  // ---- money stack ----
  qh::Prefab money;
  qh::Ref<qh::GameObject> moneyManager;
  std::vector<qh::Ref<qh::GameObject>> moneyList;  // bottom piece first
  std::int32_t _moneyCurrentCount = 0;

  // ---- desk, hand and knives ----
  qh::Ref<qh::Animator> DeskAnimator;
  qh::Ref<qh::MeshRenderer> deskMeshRenderer;
  std::vector<std::shared_ptr<qh::Texture>> deskTexLists;
  std::int32_t deskTexCount = 20;
  qh::Ref<qh::GameObject> handPrefabs;
  qh::Ref<qh::Animator> _HandAnimator;
  std::vector<qh::Prefab> Knifes;
  std::vector<qh::Prefab> Bosses;
  qh::Ref<qh::GameObject> CurrentKnife;
  qh::Ref<qh::GameObject> bossCopyGO;

  // ---- local profile and leaderboard display ----
  UserData localUserData;
  std::vector<std::shared_ptr<qh::Sprite>> countrySpirteArr;
  std::int32_t countryCount = 66;
  std::string countryFileName = "CountryImg";
  std::string g_userInputName;

  // ---- network watch ----
  float noNetWorkCount = 0.0f;
  bool isWarn = true;

  // ---- sound and effects ----
  qh::Ref<qh::AudioSource> gameAudio;
  // 0 cut, 1 congratulation, 2 unused, 3 a boss arrives, 4 the knife hits the desk.
  std::vector<std::shared_ptr<qh::AudioClip>> AudioClip;
  qh::Prefab BloodPoolGrowing;
  qh::Prefab Sparks;
  std::vector<qh::Prefab> Effectele;  // 0: the congratulation effect

  // ---- labels and panels ----
  qh::Ref<qh::Text> currentScoreText;
  qh::Ref<qh::Text> currentTotalMoneyText;
  qh::Ref<qh::Text> rewardScoreText;
  qh::Ref<qh::Text> LevelMeshPro;  // rich text
  qh::Ref<qh::Text> TestTipsText;
  qh::Ref<qh::GameObject> BossComeUI;
  qh::Ref<qh::GameObject> RevivalPanal;
  qh::Ref<qh::Text> CountdownText;
  qh::Ref<qh::GameObject> SettleAccountsLBUI;
  qh::Ref<qh::GameObject> LBUIcongratulation;
  qh::Ref<qh::Text> CongratulationsText;
  qh::Ref<qh::Text> nameLB;
  qh::Ref<qh::Text> scoreLB;
  qh::Ref<qh::Text> currentRankingLB;
  qh::Ref<qh::UIImage> countryImgLB;
  // Beside the player's entry when its add goes with the game's replay to a board that
  // checks replays.
  qh::Ref<qh::GameObject> VerifiedMarkLB;
  qh::Ref<qh::GameObject> LBUIsettleAccounts;
  qh::Ref<qh::Text> settleAscore;
  qh::Ref<qh::Text> currentEarnMoney;
  qh::Ref<qh::GameObject> LBUIGameClearance;  // holds "GCMoneyText" and "GCScoreTextLB"
  qh::Ref<qh::GameObject> SettleAccountsNotLBUI;
  qh::Ref<qh::Text> scoreNotLB;
  qh::Ref<qh::Text> moneyNotLB;
  // The not-placed board's line under the sums: why the score is not on the board.
  qh::Ref<qh::Text> NotPlacedNote;
  static constexpr const char* kNotPlacedNote = "Beat the 30th best score\nto get on the leaderboard";
  // The note of a score not placed: with the 30th best score in it when the board has one
  // and the score did not beat it.
  static std::string NotPlacedNoteFor(const UserDataList& board, std::int32_t score);
  // The not-placed board's line for a score placed on this week's board: "#12 this week".
  qh::Ref<qh::Text> weekRankNotLB;
  static constexpr const char* kPlacementSkippedNote = "Your score made the leaderboard!\nJoin it next time you place";
  qh::Ref<qh::GameObject> UserRegistrationUI;
  qh::Ref<qh::GameObject> RenameUI;
  qh::Ref<qh::InputField> g_NameInputField;
  qh::Ref<qh::Text> g_TipsUI;
  // The developer's next-level button (--dev only): hidden from a cut until a new game,
  // so it cannot move levels on behind a finished game's board.
  qh::Ref<qh::GameObject> CheatingModeBtn;
  // The pause corner button: hidden with the developer's, since a finished game has no
  // clock to stop and a board's card reaches up under it.
  qh::Ref<qh::GameObject> PauseButton;

  // ---- declared, never read ----
  std::string userTotalMoneyPath;
  std::string userBestRecordPath;
  bool isNetworkConnect = false;
  std::int32_t rewardScoreCount = 0;
  std::string scene;  // name of the active scene, recorded at start-up

  // ---- hooks ----
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // ---- controller (game_manager.cpp) ----
  void _GMDisplayTips(qh::Ref<qh::Text> text, std::string content);
  qh::Routine GMGoDisappear(qh::Ref<qh::GameObject> TextGo);
  void _GMDisplayGo(qh::Ref<qh::GameObject> go);
  qh::Routine GMGoDisappearShort(qh::Ref<qh::GameObject> GO);
  void MoneyFormatConversion(qh::Ref<qh::Text> moneyText, std::int32_t totalMoney);
  void GetLocalData();
  void SaveUserData(const UserData& indexUserData);
  void GetNetLeaderboardData();
  void GetHighScoreCallBack(UserDataListPtr datas);
  void CongratulationEvents();
  void AniPlay(qh::Ref<qh::Animator> animator, std::string aniName, AniCallBack aniCallBack);
  qh::Routine DelayAni(qh::Ref<qh::Animator> animator, AniCallBack aniCallBack);
  void CloseBtn();
  void FirstLogin();

  // ---- level progression (level_progression.cpp) ----
  void Victory();
  void CheatingMode();
  void ChangeDesk();
  void ChangeKnife();
  void MoneyBorn();
  void MoneyDestry();
  void CleanCurrentData();
  void ReStart();
  void BackMainUI();

  // ---- game over (game_over.cpp) ----
  void Lose();
  void WhenLoseLocalDataExist();
  void ShowCurrentRankingData(std::string name, std::int32_t score, std::int32_t countryID);
  void RenameCommitBtn();
  // Whether a game the all-time board does not take goes onto this week's: a score above
  // the week's 30th, or a week of fewer than 30 entries (the week's snapshot fetched).
  bool PlacesThisWeek() const;
  // For an add of this game's placement: once the service has taken it, the result board
  // shows the score's place this week. Empty unless the game was placed on the week.
  std::function<void()> WeekRankAfterAdd(const std::string& name);
  qh::Routine CountdownToRevival();
  void GetReward();
  void NotThanksBtn();

  // The text of "MoneyFormatConversion": below 100000 the number, else whole thousands + "K".
  static std::string MoneyText(std::int32_t totalMoney);
  // A row of the level table, or null past its end (the table may be short or missing).
  const GameData* Row(std::int32_t index) const;
  // Shows or hides the controls of a running game: the pause button and the developer
  // button, where the scene has them.
  void ShowPlayControls(bool on) {
    SetActive(CheatingModeBtn, on);
    SetActive(PauseButton, on);
  }
  // False when the level table cannot carry a whole game; play never starts then.
  bool tableReady() const { return tableReady_; }

  void Dump(nlohmann::json& out) const override;

  QH_METHODS(GameManager, QH_METHOD(MoneyBorn), QH_METHOD(GetNetLeaderboardData), QH_METHOD(Victory),
             QH_METHOD(CheatingMode), QH_METHOD(ChangeDesk), QH_METHOD(ChangeKnife), QH_METHOD(MoneyDestry),
             QH_METHOD(CleanCurrentData), QH_METHOD(ReStart), QH_METHOD(BackMainUI), QH_METHOD(Lose),
             QH_METHOD(WhenLoseLocalDataExist), QH_METHOD(RenameCommitBtn), QH_METHOD(GetReward),
             QH_METHOD(NotThanksBtn), QH_METHOD(CloseBtn), QH_METHOD(FirstLogin), QH_METHOD(CongratulationEvents),
             QH_METHOD(GetLocalData))

 private:
  // Adds placed on the board go through the retry store, so none is lost.
  void SubmitHighScore(const UserData& userData, std::function<void()> taken = {});
  void ShowNotPlacedBoard();
  void PlaceThisWeek();
  void ApplyRow(std::int32_t index);
  void SetLevelTitle(const std::string& text);
  static void SetActive(const qh::Ref<qh::GameObject>& go, bool on);
  static void SetText(const qh::Ref<qh::Text>& label, const std::string& text);

  bool tableReady_ = false;
  bool weekPlacement_ = false;        // this game's score goes onto this week's board
  qh::Ref<qh::Text> weekRankTarget_;  // where its place this week is written
};
