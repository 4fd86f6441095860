#pragma once
// One row of the ranking list: name, score and flag of one board entry. The rank text and
// the row's background are set by the list (LeaderBoardView).
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "leaderboard/user_data.h"

class ScoreCell2 : public qh::Behaviour {
  QH_TYPE(ScoreCell2)
 public:
  qh::Ref<qh::Text> nameText;
  qh::Ref<qh::Text> scoreText;
  qh::Ref<qh::UIImage> countryImg;
  qh::Ref<qh::Text> rankingLevelText;
  // Shown beside a verified entry: the game reproduced its score from its replay.
  qh::Ref<qh::GameObject> verifiedMark;

  // The flag comes from the start menu's flags; a country without one shows none.
  void SetModel(const UserData& data);

 private:
  qh::Transform* goIndex = nullptr;  // declared, never read
};
