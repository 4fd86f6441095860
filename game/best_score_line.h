#pragma once
// The device's best score on a game-over board: "Best: N", or "New best!" when the game
// just ended beat the best stored when it began.
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/ui/text.h"

class BestScoreLine : public qh::Behaviour {
  QH_TYPE(BestScoreLine)
 public:
  qh::Ref<qh::GameObject> board;
  qh::Ref<qh::Text> line;

  void Start() override;
  void Update() override;

 private:
  int bestSeen_ = 0;
  bool shown_ = false;
  bool playing_ = false;
};
