#pragma once
// The ranking panel's list: fetches the board when first opened (after 1 s, then every
// 5 s until it arrives), builds a row per entry (medals for the first three, the local
// player's own row tinted from rank 4 on), shows "Loading..." and, after 5 and 10 s
// without data, a time-out and a failure text, and fetches again when the list is
// released while pulled down past its top. It sits on the list's content object, which
// the rows are placed under.
//
// Three tabs pick the board: all time, this week's, and the player's own country's (all
// time; only for a player on the board). Each loads as the first board does. Below the
// list a pinned row shows the player's place on the board shown ("You: #1,234", with
// flag and best score there) or "Not ranked yet"; tapping it scrolls the list to the
// player's row when the list holds it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/prefab.h"
#include "engine/routine/routine.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "engine/ui/image.h"
#include "leaderboard/leader_board_manager.h"
#include "leaderboard/user_data.h"

class LeaderBoardView : public qh::Behaviour {
  QH_TYPE(LeaderBoardView)
 public:
  // Released past this normalised position, the list fetches again.
  static constexpr float kPullThreshold = 1.1f;
  static constexpr float kRefreshGuard = 3.0f;  // seconds between two refreshes

  qh::Prefab socreCellPrefab;

 private:
  UserDataListPtr indexUserDataList;

 public:
  qh::Ref<qh::GameObject> loadingUI;
  UserData localUserData;

 private:
  qh::RoutineHandle IEcoroutine;
  std::int32_t rankingLevelIndex = 1;
  std::vector<qh::Ref<qh::GameObject>> cellList;
  float loadingTimeCount = 0.0f;
  float refreshTimeCount = 0.0f;

 public:
  qh::Ref<qh::Text> loadingText;
  qh::Ref<qh::Text> ReTryLoadingText;
  qh::Ref<qh::Animator> LoadingAnimator;
  qh::Ref<qh::ScrollRect> LeaderBoardRect;
  // Shown over a delivered board that has no entries.
  qh::Ref<qh::GameObject> emptyBoardUI;

  enum class Tab { AllTime, ThisWeek, OwnCountry };
  // The tabs' backgrounds in Tab order, painted tabOnColor for the tab shown.
  std::vector<qh::Ref<qh::UIImage>> tabImages;
  qh::Color tabOnColor;
  qh::Color tabOffColor;
  qh::Ref<qh::GameObject> ownCountryTab;  // hidden for a player not on the board
  qh::Ref<qh::UIImage> ownCountryFlag;
  qh::Ref<qh::Text> pinnedRankText;
  qh::Ref<qh::UIImage> pinnedFlag;
  qh::Ref<qh::Text> pinnedScoreText;

 private:
  bool IsStartCt = false;
  static inline UserDataListPtr _userDatasList;  // declared, never read

 public:
  void Start() override;
  void Update() override;
  void OnEnable() override;
  void OnDisable() override;

  void GetHighScoreCallBack(UserDataListPtr datas);
  void GetPlaceCallBack(const Place& place);

  // Bound to the tabs.
  void ShowAllTime() { SelectTab(Tab::AllTime); }
  void ShowThisWeek() { SelectTab(Tab::ThisWeek); }
  void ShowOwnCountry() { SelectTab(Tab::OwnCountry); }
  void SelectTab(Tab tab);
  // Bound to the pinned row: brings the player's row into view, if the list holds it.
  void ScrollToOwnRow();
  Tab tab() const { return tab_; }
  // The board the tab shown reads.
  BoardQuery Query() const;
  // "You: #1,234" for a place, "Not ranked yet" for rank 0.
  static std::string PinnedText(std::int32_t rank);

  // The list on display holds delivered data (not the loading placeholder).
  bool loaded() const;
  bool loading() const { return IsStartCt; }
  const std::vector<qh::Ref<qh::GameObject>>& rows() const { return cellList; }
  float loadingTime() const { return loadingTimeCount; }

  void Dump(nlohmann::json& out) const override;

  QH_METHODS(LeaderBoardView, QH_METHOD(LB_GetNetLeaderboardData), QH_METHOD(ShowAllTime), QH_METHOD(ShowThisWeek),
             QH_METHOD(ShowOwnCountry), QH_METHOD(ScrollToOwnRow))

 private:
  void LB_GetNetLeaderboardData();
  void Refresh();
  // Empties the list and starts loading (the fetch itself is the caller's).
  void StartLoading();
  void PaintTabs();
  void ShowPlace(const Place& place);
  bool registered() const { return localUserData.score > 0; }
  void Decorate(qh::GameObject& row, const UserData& data);
  void ShowLoadingTexts();
  void EndLoading();
  static UserDataListPtr Placeholder();

  UserDataListPtr placeholder_;
  int loadingCase_ = 0;  // the loading text shown: 0 none, 1 loading, 2 timed out, 3 failed
  Tab tab_ = Tab::AllTime;
  std::int32_t ownRank_ = 0;  // on the board shown, 0 when not on it or not known yet
};
