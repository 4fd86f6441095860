// The end of a game: the revival countdown and its exits, the best score, the choice of
// result board and leaderboard placement, the rank shown, and the rename panel.
#include <string>
#include <string_view>

#include "actors/hand_controller.h"
#include "engine/core/log.h"
#include "engine/net/network.h"
#include "engine/prefs/player_prefs.h"
#include "game/game_manager.h"
#include "game/game_replays.h"
#include "leaderboard/leader_board_manager.h"
#include "levels/level_from_json.h"
#include "profile/name_rule.h"
#include "profile/prefs_keys.h"

using qh::Debug::Log;

namespace {

// The label on the object of this name anywhere inside the section.
qh::Text* TextOn(const qh::GameObject& section, std::string_view childName) {
  // Searches depth first: a child's whole subtree is tried before its next sibling. An object with
  // the right name but no label does not end the search, and the section's own name is not tested.
  for (const auto& child : section.children()) {
    if (child->name == childName)
      if (auto* text = child->GetComponent<qh::Text>()) return text;
    if (qh::Text* deeper = TextOn(*child, childName)) return deeper;
  }
  return nullptr;
}
qh::Text* TextOn(const qh::Ref<qh::GameObject>& section, std::string_view childName) {
  return section ? TextOn(*section, childName) : nullptr;
}

// The hand holds the routine's handle, so the stop goes through it. GetReward() and NotThanksBtn()
// call this first; otherwise the countdown could still reach its own Lose() after the choice.
void StopCountdown() {
  if (HandController::_insdence) HandController::_insdence->StopCoroutine(HandController::_insdence->coroutine);
}

}  // namespace

// The label shows 5, 4, 3, 2, 1 and 0 for a second each, and one more second passes before Lose():
// about seven seconds when no other exit stops it.
qh::Routine GameManager::CountdownToRevival() {
  while (countdownTime >= 0) {
    SetText(CountdownText, std::to_string(countdownTime));
    co_await qh::Wait(1.0f);
    countdownTime -= 1;
  }
  co_await qh::Wait(1.0f);
  SetActive(RevivalPanal, false);
  Log("调用CountdownToRevival 里的 lose");
  Lose();
}

void GameManager::GetReward() {
  StopCountdown();
  gameState = true;
  // The streak the cut ended is over: a revived hand starts a new one (its next press
  // would start over anyway), so its count leaves the screen now.
  if (HandController::_insdence) HandController::_insdence->extraScore = 0;
  if (_HandAnimator) _HandAnimator->Play("HandIdle");
  SetActive(RevivalPanal, false);
  ShowPlayControls(true);  // play goes on
}

void GameManager::NotThanksBtn() {
  StopCountdown();
  SetActive(RevivalPanal, false);
  Lose();
}

void GameManager::Lose() {
  gameState = false;
  countdownTime = 5;
  weekPlacement_ = false;
  weekRankTarget_ = nullptr;
  SetText(weekRankNotLB, "");
  GameReplays::EndGame(*this);
  ShowPlayControls(false);  // a cleared final stage ends here without a cut

  if (qh::PlayerPrefs::GetInt(PrefsKeys::UserBestScore, PrefsKeys::kUserBestScoreDefault) < currentScore) {
    Log("分数破记录了！");
    qh::PlayerPrefs::SetInt(PrefsKeys::UserBestScore, currentScore);
  }

  const UserDataListPtr snapshot = _userDatasList ? _userDatasList : std::make_shared<UserDataList>();
  const UserDataList& board = *snapshot;
  if (currentLevel == LevelFromJson::kFinalStage) {
    SetActive(SettleAccountsLBUI, true);
    SetActive(LBUIGameClearance, true);
    qh::Text* money = TextOn(LBUIGameClearance, "GCMoneyText");
    qh::Text* score = TextOn(LBUIGameClearance, "GCScoreTextLB");
    if (!money || !score) qh::Debug::LogError("The game-cleared section lacks \"GCMoneyText\" or \"GCScoreTextLB\"");
    if (money) money->text = "+" + std::to_string(thisTimeearnTotalMoney);
    if (score) score->text = "Score: " + std::to_string(currentScore);
  } else if (!qh::Network::IsReachable()) {
    Log("用户当前没有网络");
    ShowNotPlacedBoard();
  } else if (board.size() >= 30) {
    Log("if _userDatasList.Count>29 ");
    if (board[29].score < currentScore) {
      Log("currentScore > _userDatasList[29].score");
      if (localUserData.score <= 0) {
        CongratulationEvents();
        Log("Count>29 UserRegistration");
        SetActive(UserRegistrationUI, true);
      } else {
        WhenLoseLocalDataExist();
      }
    } else if (PlacesThisWeek()) {
      Log("成绩进入本周排行榜！");
      PlaceThisWeek();
    } else {
      ShowNotPlacedBoard();
      Log("成绩未进入排行榜！加油哦！");
    }
  } else {
    Log("用户当前服务器没有响应");
    ShowNotPlacedBoard();
  }

  currentMoney = 0;
}

bool GameManager::PlacesThisWeek() const {
  // A score of 0 places nobody: the profile would take it for a player never placed.
  if (!_weekDatasList || currentScore <= 0) return false;
  const UserDataList& week = *_weekDatasList;
  return week.size() < 30 || week[29].score < currentScore;
}

void GameManager::PlaceThisWeek() {
  weekPlacement_ = true;
  if (localUserData.score <= 0) {
    // A new player joins as for the all-time board; the panel's add goes to both.
    CongratulationEvents();
    Log("本周排行榜 UserRegistration");
    SetActive(UserRegistrationUI, true);
    return;
  }
  // A known player, silently: the profile keeps its all-time best.
  ShowNotPlacedBoard();
  weekRankTarget_ = weekRankNotLB;
  SubmitHighScore(UserData(localUserData.userName, currentScore, localUserData.countryIndex),
                  WeekRankAfterAdd(localUserData.userName));
}

std::function<void()> GameManager::WeekRankAfterAdd(const std::string& name) {
  if (!weekPlacement_) return {};
  const qh::Ref<GameManager> self(this);
  return [self, name] {
    if (!self) return;
    auto show = [self](const Place& place) {
      if (!self || place.rank <= 0) return;
      // Under the big rank of the placed board, the words go smaller.
      const bool big = self->weekRankTarget_ == self->currentRankingLB;
      SetText(self->weekRankTarget_, RankText(place.rank) + (big ? "<size=40> this week</size>" : " this week"));
    };
    self->StartCoroutine(LeaderBoardManager::GetPlace(name, BoardQuery{.thisWeek = true, .country = std::nullopt}, show));
  };
}

void GameManager::ShowNotPlacedBoard() {
  SetActive(SettleAccountsNotLBUI, true);
  SetText(scoreNotLB, "Score: " + std::to_string(currentScore));
  SetText(moneyNotLB, "+" + std::to_string(thisTimeearnTotalMoney));
  const UserDataListPtr snapshot = _userDatasList ? _userDatasList : std::make_shared<UserDataList>();
  SetText(NotPlacedNote, NotPlacedNoteFor(*snapshot, currentScore));
}

std::string GameManager::NotPlacedNoteFor(const UserDataList& board, std::int32_t score) {
  // The number only when the board is known and it is what the score fell short of.
  if (board.size() < 30 || board[29].score < score) return kNotPlacedNote;
  std::string note = kNotPlacedNote;
  // Goes in before the line break: a 30th best of 1200 gives "Beat the 30th best score (1200)" on
  // the first line. The constant must keep its line break, because insert() throws when find()
  // finds none.
  note.insert(note.find('\n'), " (" + std::to_string(board[29].score) + ")");
  return note;
}

// Lose() calls this once the score has beaten the 30th entry and a profile is stored. The first
// entry with the player's name decides: equal score and country make it the player's own, anything
// else means the name is taken. With no such entry, the part after the loop runs.
void GameManager::WhenLoseLocalDataExist() {
  // Held for the whole walk, even if a fetch replaces the snapshot meanwhile.
  const UserDataListPtr snapshot = _userDatasList ? _userDatasList : std::make_shared<UserDataList>();
  for (const UserData& entry : *snapshot) {
    if (entry.userName != localUserData.userName) continue;
    if (entry.score == localUserData.score && entry.countryIndex == localUserData.countryIndex) {
      Log("网络上已经存在你的最佳数据");
      if (localUserData.score < currentScore) {
        SetActive(SettleAccountsLBUI, true);
        SetActive(LBUIcongratulation, true);
        SetText(CongratulationsText, "Record Breaking!");
        SetActive(LBUIsettleAccounts, false);
        CongratulationEvents();
        ShowCurrentRankingData(localUserData.userName, currentScore, localUserData.countryIndex);
        // Raised first, because the submit and the save both take the whole profile.
        localUserData.score = currentScore;
        SubmitHighScore(localUserData);
        Log("成绩进入排行榜！正在提交用户信息");
        SaveUserData(localUserData);
      } else {
        SetActive(SettleAccountsLBUI, true);
        SetActive(LBUIsettleAccounts, true);
        SetActive(LBUIcongratulation, false);
        SetText(settleAscore, "Score: " + std::to_string(currentScore));
        SetText(currentEarnMoney, "+" + std::to_string(thisTimeearnTotalMoney));
        Log("你已经有更优秀的成绩在排行榜上了！");
      }
    } else {
      Log("本地保存的名字：" + localUserData.userName);
      Log("网络保存的名字：" + entry.userName);
      CongratulationEvents();
      Log("你已经被踢出排行榜！且排行榜存在同名玩家！请重新命名");
      // Nothing is submitted yet: RenameCommitBtn() sends the score once a free name is entered.
      SetActive(RenameUI, true);
      _GMDisplayTips(g_TipsUI, "You Need A New Handsome Name!");
    }
    return;
  }

  // The player's entry has dropped out of the snapshot: put it back.
  Log("本地保存的名字：" + localUserData.userName);
  localUserData.score = currentScore;
  SubmitHighScore(localUserData);
  Log("你已经被踢出排行榜！且排行榜不存在同名玩家！正在提交用户信息");
  SaveUserData(localUserData);
  SetActive(RenameUI, false);
  SetActive(SettleAccountsLBUI, true);
  SetActive(LBUIcongratulation, true);
  SetText(CongratulationsText, localUserData.userName + " You're Back On LeaderBoard");
  SetActive(LBUIsettleAccounts, false);
  ShowCurrentRankingData(localUserData.userName, currentScore, localUserData.countryIndex);
}

void GameManager::ShowCurrentRankingData(std::string name, std::int32_t score, std::int32_t countryID) {
  SetText(nameLB, name);
  SetText(scoreLB, std::to_string(score));
  const GameReplays::Finished* game = GameReplays::Latest();
  SetActive(VerifiedMarkLB, LeaderBoardManager::boardVerifies && game && game->score == score);
  if (countryImgLB) {
    if (countryID >= 0 && static_cast<std::size_t>(countryID) < countrySpirteArr.size()) {
      countryImgLB->sprite = countrySpirteArr[static_cast<std::size_t>(countryID)];
    } else {
      qh::Debug::LogError("No flag for country index " + std::to_string(countryID));
      countryImgLB->sprite = nullptr;
    }
  }
  // On this week's board the place comes from the service once it has the add.
  if (weekPlacement_) {
    SetText(currentRankingLB, "");
    weekRankTarget_ = currentRankingLB;
    return;
  }
  // The place this score takes: behind every other entry at or above it. The player's
  // own stored entry is about to be replaced by this score, so it does not count.
  const bool hasStoredEntry = localUserData.score > 0;
  std::int32_t ahead = 0;
  if (_userDatasList) {
    for (const UserData& entry : *_userDatasList) {
      const bool own = hasStoredEntry && entry.userName == localUserData.userName &&
                       entry.score == localUserData.score && entry.countryIndex == localUserData.countryIndex;
      if (!own && entry.score >= score) ++ahead;
    }
  }
  SetText(currentRankingLB, "#" + std::to_string(ahead + 1));
}

// Each refusal returns before anything is submitted, saved or closed, so the panel stays open for
// another try.
void GameManager::RenameCommitBtn() {
  g_userInputName = g_NameInputField ? g_NameInputField->text : std::string();
  if (g_userInputName.empty()) {
    _GMDisplayTips(g_TipsUI, "Please Enter a Name");
    return;
  }
  if (!IsLegalPlayerName(g_userInputName)) {
    _GMDisplayTips(g_TipsUI, "Sorry This Name Contains Illegal Characters！");
    return;
  }
  if (_userDatasList) {
    for (const UserData& entry : *_userDatasList) {
      if (entry.userName == g_userInputName) {
        _GMDisplayTips(g_TipsUI, "Someone has already called this name. Please Rename Yourself");
        return;
      }
    }
  }
  Log("提交成功 ");
  // A separate record, so that localUserData still holds the old profile when the rank is worked
  // out below. Only the country carries over.
  UserData indexUserData;
  indexUserData.score = currentScore;
  indexUserData.userName = g_userInputName;
  indexUserData.countryIndex = localUserData.countryIndex;
  Log("indexUserData.score: " + std::to_string(indexUserData.score));
  Log("indexUserData.userName:" + indexUserData.userName);
  Log("indexUserData.countryIndex:" + std::to_string(indexUserData.countryIndex));
  SubmitHighScore(indexUserData);
  SaveUserData(indexUserData);
  _GMDisplayTips(g_TipsUI, "Success!");
  SetActive(RenameUI, false);
  SetActive(SettleAccountsLBUI, true);
  SetActive(LBUIcongratulation, true);
  SetText(CongratulationsText, indexUserData.userName + " You're Back On LeaderBoard");
  SetActive(LBUIsettleAccounts, false);
  ShowCurrentRankingData(indexUserData.userName, indexUserData.score, indexUserData.countryIndex);
  // After the rank: the scene plays on with the profile just stored.
  localUserData = indexUserData;
}
