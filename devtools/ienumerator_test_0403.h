#pragma once
// Space starts a leaderboard fetch on this behaviour and at once deactivates IEnumeratorGO.
// Wired to this behaviour's own object, the deactivation ends the fetch before its reply
// (the list stays empty); wired to another object, the reply fills _userDatasList.
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "leaderboard/user_data.h"

class IEnumeratorTest0403 : public qh::Behaviour {
  QH_TYPE(IEnumeratorTest0403)
 public:
  qh::Ref<qh::GameObject> IEnumeratorGO;
  UserDataListPtr _userDatasList;

  void Start() override;
  void Update() override;
  void GetHighScoreCallBack(UserDataListPtr datas);
};
