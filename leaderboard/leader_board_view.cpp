/*
 * Polls for the board on a repeating timer until a list arrives, then builds one row per entry and
 * stops the timer. Whether data has arrived is judged by pointer: indexUserDataList holds a
 * placeholder until GetHighScoreCallBack swaps in the delivered list. Update sees the swap through
 * loaded() and ends the loading state; until then it advances the loading texts. Refresh puts a
 * new placeholder in and starts the cycle again.
 */
#include "leaderboard/leader_board_view.h"

#include <nlohmann/json.hpp>

#include "engine/assets/resources.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/prefs/player_prefs.h"
#include "engine/image/texture.h"
#include "engine/ui/image.h"
#include "leaderboard/leader_board_manager.h"
#include "leaderboard/score_cell2.h"
#include "profile/prefs_keys.h"

using qh::Debug::Log;

namespace {

struct Medal {
  const char* text;
  qh::Color color;
};
// Indexed by rank minus one.
const Medal kMedals[3] = {
    {"1st", qh::Color{246.0f / 255.0f, 250.0f / 255.0f, 139.0f / 255.0f, 1.0f}},
    {"2nd", qh::Color{111.0f / 255.0f, 111.0f / 255.0f, 111.0f / 255.0f, 1.0f}},
    {"3rd", qh::Color{154.0f / 255.0f, 60.0f / 255.0f, 49.0f / 255.0f, 1.0f}},
};
constexpr qh::Color kOwnRowTint{0.6f, 0.9f, 1.0f, 1.0f};

}  // namespace

// Holds one default record, but only its address matters: loaded() compares pointers, so a
// delivered board with no entries still counts as loaded.
UserDataListPtr LeaderBoardView::Placeholder() { return std::make_shared<UserDataList>(1); }

void LeaderBoardView::Start() {
  localUserData = UserData(
      qh::PlayerPrefs::GetString(PrefsKeys::LocalUserName, PrefsKeys::kLocalUserNameDefault),
      qh::PlayerPrefs::GetInt(PrefsKeys::LocalUserScore, PrefsKeys::kLocalUserScoreDefault),
      qh::PlayerPrefs::GetInt(PrefsKeys::LocalUserCountryID, PrefsKeys::kLocalUserCountryIDDefault));
  placeholder_ = Placeholder();
  indexUserDataList = placeholder_;
  IsStartCt = true;
  InvokeRepeating("LB_GetNetLeaderboardData", 1.0f, 5.0f);
}

bool LeaderBoardView::loaded() const { return indexUserDataList && indexUserDataList != placeholder_; }

void LeaderBoardView::LB_GetNetLeaderboardData() {
  // The schedule keeps running while the panel is closed; a closed panel fetches nothing.
  if (!isActiveAndEnabled()) return;
  // Dropping the earlier fetch keeps two replies from both building rows. This stops every routine
  // on this behaviour, so any other routine started here would end with it.
  if (IEcoroutine) {
    StopAllCoroutines();
    Log("停止所有getHighScore协程");
  }
  // The callback holds a Ref and tests it, so a reply that comes after the view is gone is
  // dropped.
  IEcoroutine = StartCoroutine(LeaderBoardManager::GetHighScore([self = qh::Ref<LeaderBoardView>(this)](UserDataListPtr datas) {
    if (self) self->GetHighScoreCallBack(std::move(datas));
  }));
}

// Only forgets the old rows; destroying their objects is left to Refresh.
void LeaderBoardView::GetHighScoreCallBack(UserDataListPtr datas) {
  if (!datas) datas = std::make_shared<UserDataList>();
  cellList.clear();
  for (const UserData& data : *datas) {
    qh::GameObject* row = qh::Instantiate(socreCellPrefab, &gameObject().transform);
    if (!row) break;
    if (auto* cell = row->GetComponent<ScoreCell2>()) cell->SetModel(data);
    cellList.emplace_back(row);
    Decorate(*row, data);
    // Decorate reads the rank from this member, so it moves on only after the row is decorated and
    // goes back to 1 after the loop.
    ++rankingLevelIndex;
  }
  // This swap turns loaded() true, and the next Update then ends the loading state.
  indexUserDataList = datas;
  rankingLevelIndex = 1;
  if (emptyBoardUI) emptyBoardUI->SetActive(datas->empty());
}

// Ranks 1 to 3 return early with their medal look, so the own-row tint starts at rank 4. A row is
// the player's own only if name, score and country index all match: the same name with an older
// score stays untinted.
void LeaderBoardView::Decorate(qh::GameObject& row, const UserData& data) {
  auto* background = row.GetComponent<qh::UIImage>();
  auto* cell = row.GetComponent<ScoreCell2>();
  qh::Text* rank = cell ? cell->rankingLevelText.get() : nullptr;
  if (rankingLevelIndex >= 1 && rankingLevelIndex <= 3) {
    const Medal& medal = kMedals[rankingLevelIndex - 1];
    if (background)
      background->sprite = qh::Resources::Load<qh::Sprite>("RankingBG/" + std::to_string(rankingLevelIndex));
    if (rank) {
      rank->text = medal.text;
      rank->color = medal.color;
    }
    return;
  }
  if (rank) rank->text = "#" + std::to_string(rankingLevelIndex);
  const bool own = data.userName == localUserData.userName && data.score == localUserData.score &&
                   data.countryIndex == localUserData.countryIndex;
  if (own && background) background->color = kOwnRowTint;
}

void LeaderBoardView::Update() {
  const float dt = qh::Time::deltaTime();
  refreshTimeCount += dt;
  if (LeaderBoardRect && LeaderBoardRect->verticalNormalizedPosition() > kPullThreshold &&
      refreshTimeCount > kRefreshGuard && qh::Input::GetMouseButtonUp(0))
    Refresh();
  loadingTimeCount += dt;
  if (IsStartCt && !loaded()) ShowLoadingTexts();
  if (loaded() && IsStartCt) EndLoading();
}

// Resets the loading state before fetching, so the texts start over from the first case in this
// same Update.
void LeaderBoardView::Refresh() {
  Log("下拉刷新排行榜：列表拉过了 1.1");
  IsStartCt = true;
  loadingTimeCount = 0.0f;
  loadingCase_ = 0;
  // Empties the list in place, so other holders of the pointer see it empty too,
  // LeaderBoardManager::userDatasList included if it still holds that reply.
  if (indexUserDataList) indexUserDataList->clear();
  placeholder_ = Placeholder();
  indexUserDataList = placeholder_;
  for (const auto& row : cellList)
    if (row) qh::Destroy(row.get());
  if (emptyBoardUI) emptyBoardUI->SetActive(false);
  LB_GetNetLeaderboardData();
  refreshTimeCount = 0.0f;
}

// The state follows from loadingTimeCount alone: 5.0 s is still case 1, 7 s is case 2, and
// anything above 10 s is case 3.
void LeaderBoardView::ShowLoadingTexts() {
  // Each state is played on every tick its case holds; the log line marks the change.
  int now;
  if (loadingTimeCount <= 5.0f) {
    now = 1;
    if (now != loadingCase_) Log("Loading!");
    if (loadingUI) loadingUI->SetActive(true);
    if (loadingText) loadingText->text = "Loading...";
    if (LoadingAnimator) LoadingAnimator->Play("LoadingAni");
  } else if (loadingTimeCount <= 10.0f) {
    now = 2;
    if (now != loadingCase_) Log("Connection timed out! Try Reconnecting...");
    if (ReTryLoadingText) ReTryLoadingText->text = "Connection timed out!\nTry Reconnecting...";
    if (LoadingAnimator) LoadingAnimator->Play("ReTryLoadingAni");
  } else {
    now = 3;
    if (ReTryLoadingText) ReTryLoadingText->text = "Connection Failed\nPlease Check the mobile network....";
    if (LoadingAnimator) LoadingAnimator->Play("ReTryLoadingAni_Idle");
  }
  loadingCase_ = now;
}

// Clearing IsStartCt makes this run once per load; without it Update would come here every frame
// while data is shown.
void LeaderBoardView::EndLoading() {
  CancelInvoke("LB_GetNetLeaderboardData");
  if (loadingUI) loadingUI->SetActive(false);
  Log("Finish Loading!");
  StopCoroutine(IEcoroutine);
  IsStartCt = false;
  loadingCase_ = 0;
}

void LeaderBoardView::OnEnable() { Log("LeaderBoardView OnEnable"); }

// A reopened panel thus counts its waiting time from zero, not from where it was closed.
void LeaderBoardView::OnDisable() { loadingTimeCount = 0.0f; }

void LeaderBoardView::Dump(nlohmann::json& out) const {
  out["loading"] = IsStartCt;
  out["loaded"] = loaded();
  out["loadingTime"] = loadingTimeCount;
  // After a refresh cellList keeps references to destroyed rows until the next reply, so only
  // those still alive are counted.
  std::size_t live = 0;
  for (const auto& row : cellList) live += row ? 1 : 0;
  out["rows"] = live;
  out["fetching"] = IsInvoking("LB_GetNetLeaderboardData");
}
