/*
 * Runs the leaderboard panel: its tabs, its rows, the player's pinned place and the loading
 * messages. StartLoading empties the panel and sets a placeholder list; LB_GetNetLeaderboardData,
 * repeated by a timer, fetches the board and the player's place; GetHighScoreCallBack builds the
 * rows and swaps in the real list. Update knows by that swap that loading is over, and EndLoading
 * then stops the timer. Switching tabs or pulling the list down starts again from StartLoading.
 */
#include "leaderboard/leader_board_view.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/assets/resources.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/prefs/player_prefs.h"
#include "engine/image/texture.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "leaderboard/leader_board_manager.h"
#include "leaderboard/score_cell2.h"
#include "menu/start_script.h"
#include "profile/prefs_keys.h"

using qh::Debug::Log;

namespace {

struct Medal {
  const char* text;
  qh::Color color;
};
const Medal kMedals[3] = {
    {"1st", qh::Color{246.0f / 255.0f, 250.0f / 255.0f, 139.0f / 255.0f, 1.0f}},
    {"2nd", qh::Color{111.0f / 255.0f, 111.0f / 255.0f, 111.0f / 255.0f, 1.0f}},
    {"3rd", qh::Color{154.0f / 255.0f, 60.0f / 255.0f, 49.0f / 255.0f, 1.0f}},
};
constexpr qh::Color kOwnRowTint{0.6f, 0.9f, 1.0f, 1.0f};

// Null when there is no menu or the index lies outside its flags. The negative test comes before
// the cast, which would turn -1 into a huge index.
std::shared_ptr<qh::Sprite> FlagOf(std::int32_t country) {
  StartScript* menu = StartScript::_instance.get();
  if (!menu || country < 0 || static_cast<std::size_t>(country) >= menu->countrySpirteArr.size()) return nullptr;
  return menu->countrySpirteArr[static_cast<std::size_t>(country)];
}

void ShowFlag(const qh::Ref<qh::UIImage>& image, std::int32_t country) {
  if (!image) return;
  image->sprite = FlagOf(country);
  image->SetEnabled(image->sprite != nullptr);
}

}  // namespace

UserDataListPtr LeaderBoardView::Placeholder() { return std::make_shared<UserDataList>(1); }

void LeaderBoardView::Start() {
  // Read before anything else, because the flag, the pinned row and the queries below all depend
  // on this record.
  localUserData = UserData(
      qh::PlayerPrefs::GetString(PrefsKeys::LocalUserName, PrefsKeys::kLocalUserNameDefault),
      qh::PlayerPrefs::GetInt(PrefsKeys::LocalUserScore, PrefsKeys::kLocalUserScoreDefault),
      qh::PlayerPrefs::GetInt(PrefsKeys::LocalUserCountryID, PrefsKeys::kLocalUserCountryIDDefault));
  if (ownCountryTab) ownCountryTab->SetActive(registered());
  ShowFlag(ownCountryFlag, localUserData.countryIndex);
  PaintTabs();
  StartLoading();
  InvokeRepeating("LB_GetNetLeaderboardData", 1.0f, 5.0f);
}

BoardQuery LeaderBoardView::Query() const {
  BoardQuery query;
  query.thisWeek = tab_ == Tab::ThisWeek;
  if (tab_ == Tab::OwnCountry) query.country = localUserData.countryIndex;
  return query;
}

std::string LeaderBoardView::PinnedText(std::int32_t rank) {
  return rank > 0 ? "You: " + RankText(rank) : "Not ranked yet";
}

void LeaderBoardView::SelectTab(Tab tab) {
  if (tab == tab_) return;
  if (tab == Tab::OwnCountry && !registered()) return;
  // Set before the fetch below, which reads it through Query().
  tab_ = tab;
  PaintTabs();
  Log("排行榜切换到第 " + std::to_string(static_cast<int>(tab)) + " 页");
  StartLoading();
  // As when the panel first opens: a fetch now, and again every 5 s until one arrives.
  CancelInvoke("LB_GetNetLeaderboardData");
  LB_GetNetLeaderboardData();
  // The first repeat is 5 s away because the call above has already fetched.
  InvokeRepeating("LB_GetNetLeaderboardData", 5.0f, 5.0f);
}

void LeaderBoardView::PaintTabs() {
  for (std::size_t i = 0; i < tabImages.size(); ++i)
    if (tabImages[i]) tabImages[i]->color = i == static_cast<std::size_t>(tab_) ? tabOnColor : tabOffColor;
}

void LeaderBoardView::GetPlaceCallBack(const Place& place) { ShowPlace(place); }

void LeaderBoardView::ShowPlace(const Place& place) {
  ownRank_ = place.rank;
  if (pinnedRankText) pinnedRankText->text = PinnedText(place.rank);
  if (pinnedScoreText) pinnedScoreText->text = place.rank > 0 ? std::to_string(place.entry.score) : "";
  ShowFlag(pinnedFlag, place.rank > 0 ? place.entry.countryIndex : localUserData.countryIndex);
  if (pinnedFlag && !registered()) pinnedFlag->SetEnabled(false);
}

void LeaderBoardView::ScrollToOwnRow() {
  // Ranks count from 1 and rows from 0. Rank 0, for a player without a place, and a rank beyond
  // the rows shown leave the list where it is.
  if (ownRank_ < 1 || static_cast<std::size_t>(ownRank_) > cellList.size() || !LeaderBoardRect) return;
  const qh::Ref<qh::GameObject>& row = cellList[static_cast<std::size_t>(ownRank_ - 1)];
  qh::RectTransform* content = LeaderBoardRect->content.get();
  qh::RectTransform* viewport = LeaderBoardRect->viewport ? LeaderBoardRect->viewport.get()
                                                          : LeaderBoardRect->gameObject().GetComponent<qh::RectTransform>();
  if (!row || !content || !viewport) return;
  const qh::UIRect list = content->CanvasRect(), view = viewport->CanvasRect(), own = qh::CanvasRectOf(*row);
  const float range = list.height - view.height;
  if (range <= 0.0f) return;  // every row is in view already
  // The row in the middle of the view, as far as the list's ends allow.
  const float offset = std::clamp(own.y - list.y - (view.height - own.height) * 0.5f, 0.0f, range);
  // Stops a scroll still running, which would carry the list away from the position set next.
  LeaderBoardRect->velocity = {0.0f, 0.0f};
  // Position 1 is the top of the list and 0 its end. With a list 2000 high, a view of 600 and a
  // row of 100 lying 900 down, range is 1400 and offset is 900 - 250 = 650, which gives about
  // 0.54.
  LeaderBoardRect->SetVerticalNormalizedPosition(1.0f - offset / range);
}

// Compares pointers, not contents, so a reply without entries also counts as loaded.
bool LeaderBoardView::loaded() const { return indexUserDataList && indexUserDataList != placeholder_; }

void LeaderBoardView::LB_GetNetLeaderboardData() {
  // The schedule keeps running while the panel is closed; a closed panel fetches nothing.
  if (!isActiveAndEnabled()) return;
  // Stops the place fetch along with the list fetch, so a late reply to an older query cannot land
  // on the tab now shown. A failed fetch never calls back; the next tick of the timer is what
  // tries again.
  if (IEcoroutine) {
    StopAllCoroutines();
    Log("停止所有getHighScore协程");
  }
  const qh::Ref<LeaderBoardView> self(this);
  IEcoroutine = StartCoroutine(LeaderBoardManager::GetHighScore(
      [self](UserDataListPtr datas) {
        if (self) self->GetHighScoreCallBack(std::move(datas));
      },
      Query()));
  // A player never placed has no place to ask for.
  if (registered())
    StartCoroutine(LeaderBoardManager::GetPlace(localUserData.userName, Query(), [self](const Place& place) {
      if (self) self->GetPlaceCallBack(place);
    }));
}

void LeaderBoardView::GetHighScoreCallBack(UserDataListPtr datas) {
  if (!datas) datas = std::make_shared<UserDataList>();
  cellList.clear();
  for (const UserData& data : *datas) {
    qh::GameObject* row = qh::Instantiate(socreCellPrefab, &gameObject().transform);
    if (!row) break;
    if (auto* cell = row->GetComponent<ScoreCell2>()) cell->SetModel(data);
    cellList.emplace_back(row);
    Decorate(*row, data);
    // Raised after Decorate, which reads it as the row's rank. It has to be 1 when the loop
    // starts, hence the reset below.
    ++rankingLevelIndex;
  }
  // From here loaded() is true, and the next Update ends the loading.
  indexUserDataList = datas;
  rankingLevelIndex = 1;
  if (emptyBoardUI) emptyBoardUI->SetActive(datas->empty());
}

void LeaderBoardView::Decorate(qh::GameObject& row, const UserData& data) {
  auto* background = row.GetComponent<qh::UIImage>();
  auto* cell = row.GetComponent<ScoreCell2>();
  qh::Text* rank = cell ? cell->rankingLevelText.get() : nullptr;
  // The top three get the medal's text, colour and background and return early, so the tint for
  // the player's own row applies from rank 4 down.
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
  // Name and country: on this week's board the score is that week's best, not the profile's.
  const bool own = data.userName == localUserData.userName && data.countryIndex == localUserData.countryIndex;
  if (own && background) background->color = kOwnRowTint;
}

void LeaderBoardView::Update() {
  const float dt = qh::Time::deltaTime();
  refreshTimeCount += dt;
  // A position above 1 means the list is dragged past its top. The refresh waits for the release
  // of the button, and the guard time keeps pulls from following each other too closely.
  if (LeaderBoardRect && LeaderBoardRect->verticalNormalizedPosition() > kPullThreshold &&
      refreshTimeCount > kRefreshGuard && qh::Input::GetMouseButtonUp(0))
    Refresh();
  loadingTimeCount += dt;
  if (IsStartCt && !loaded()) ShowLoadingTexts();
  if (loaded() && IsStartCt) EndLoading();
}

void LeaderBoardView::Refresh() {
  Log("下拉刷新排行榜：列表拉过了 1.1");
  StartLoading();
  LB_GetNetLeaderboardData();
  refreshTimeCount = 0.0f;
}

void LeaderBoardView::StartLoading() {
  IsStartCt = true;
  loadingTimeCount = 0.0f;
  loadingCase_ = 0;
  if (indexUserDataList) indexUserDataList->clear();
  placeholder_ = Placeholder();
  indexUserDataList = placeholder_;
  // The rows are destroyed here, but their Refs stay in cellList until GetHighScoreCallBack clears
  // it, so code that walks the list in between has to test each one.
  for (const auto& row : cellList)
    if (row) qh::Destroy(row.get());
  if (emptyBoardUI) emptyBoardUI->SetActive(false);
  // An empty Place sets ownRank_ to 0, which keeps ScrollToOwnRow still until the new place
  // arrives. It also writes "Not ranked yet", so the line that blanks the text for a registered
  // player has to follow it.
  ShowPlace(Place{});
  if (pinnedRankText && registered()) pinnedRankText->text = "";  // until the place arrives
}

void LeaderBoardView::ShowLoadingTexts() {
  // Each state is played on every tick its case holds; the log line marks the change.
  int now;
  // The limits belong to the earlier state: at exactly 5 s it is still "Loading...", from there up
  // to and including 10 s the reconnecting text, and after that the failure text.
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
  // Stored last, because the log tests above compare with the state of the previous call.
  loadingCase_ = now;
}

void LeaderBoardView::EndLoading() {
  // Without this the timer would fetch again and the callback would add a second set of rows under
  // the first, since the old ones are destroyed in StartLoading and not there.
  CancelInvoke("LB_GetNetLeaderboardData");
  if (loadingUI) loadingUI->SetActive(false);
  Log("Finish Loading!");
  // Stops the list's routine alone; the place fetch may still be waiting and can fill the pinned
  // row later.
  StopCoroutine(IEcoroutine);
  IsStartCt = false;
  loadingCase_ = 0;
}

void LeaderBoardView::OnEnable() { Log("LeaderBoardView OnEnable"); }

// A panel closed while loading starts again at "Loading..." when reopened, not at the timeout
// texts.
void LeaderBoardView::OnDisable() { loadingTimeCount = 0.0f; }

void LeaderBoardView::Dump(nlohmann::json& out) const {
  out["loading"] = IsStartCt;
  out["loaded"] = loaded();
  out["loadingTime"] = loadingTimeCount;
  std::size_t live = 0;
  for (const auto& row : cellList) live += row ? 1 : 0;
  out["rows"] = live;
  // Tells whether the repeating timer is set, not whether a request is under way.
  out["fetching"] = IsInvoking("LB_GetNetLeaderboardData");
  out["tab"] = static_cast<int>(tab_);
  out["ownRank"] = ownRank_;
}
