#pragma once
// The ranking panel's list: fetches the board when first opened (after 1 s, then every
// 5 s until it arrives), builds a row per entry (medals for the first three, the local
// player's own row tinted from rank 4 on), shows "Loading..." and, after 5 and 10 s
// without data, a time-out and a failure text, and fetches again when the list is
// released while pulled down past its top. It sits on the list's content object, which
// the rows are placed under.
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

 private:
  bool IsStartCt = false;
  static inline UserDataListPtr _userDatasList;  // declared, never read

 public:
  void Start() override;
  void Update() override;
  void OnEnable() override;
  void OnDisable() override;

  void GetHighScoreCallBack(UserDataListPtr datas);

  // The list on display holds delivered data (not the loading placeholder).
  bool loaded() const;
  bool loading() const { return IsStartCt; }
  const std::vector<qh::Ref<qh::GameObject>>& rows() const { return cellList; }
  float loadingTime() const { return loadingTimeCount; }

  void Dump(nlohmann::json& out) const override;

  QH_METHODS(LeaderBoardView, QH_METHOD(LB_GetNetLeaderboardData))

 private:
  void LB_GetNetLeaderboardData();
  void Refresh();
  void Decorate(qh::GameObject& row, const UserData& data);
  void ShowLoadingTexts();
  void EndLoading();
  static UserDataListPtr Placeholder();

  UserDataListPtr placeholder_;
  int loadingCase_ = 0;  // the loading text shown: 0 none, 1 loading, 2 timed out, 3 failed
};
