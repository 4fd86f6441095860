#pragma once
// Put on each "+N" reward label: on its first frame it takes the game's reward text, so
// a label shows the points of its own grab whichever order a grab sets the text and
// makes the label in.
#include "engine/core/behaviour.h"

class RewardLabel : public qh::Behaviour {
  QH_TYPE(RewardLabel)
 public:
  void Start() override;
};
