/*
 * Pressing Space empties the list, starts a high score request whose callback fills it, and hides
 * IEnumeratorGO.
 */
#include "devtools/ienumerator_test_0403.h"

#include "engine/input/input.h"
#include "leaderboard/leader_board_manager.h"

void IEnumeratorTest0403::Start() { _userDatasList = std::make_shared<UserDataList>(); }

void IEnumeratorTest0403::Update() {
  if (!qh::Input::GetKeyDown(qh::KeyCode::Space)) return;
  _userDatasList = std::make_shared<UserDataList>();
  // The routine ends with this behaviour, so the callback never outlives it.
  StartCoroutine(LeaderBoardManager::GetHighScore([this](UserDataListPtr datas) { GetHighScoreCallBack(datas); }));
  if (IEnumeratorGO) IEnumeratorGO->SetActive(false);
}

void IEnumeratorTest0403::GetHighScoreCallBack(UserDataListPtr datas) {
  if (!datas || !_userDatasList) return;
  // Appends, so results of two requests started before either answers end up in the same list.
  _userDatasList->insert(_userDatasList->end(), datas->begin(), datas->end());
}
