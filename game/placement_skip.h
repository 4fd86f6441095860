#pragma once
// Closing the registration or rename panel without a name would leave the player with no
// board and no way on; Skip closes the panel and shows the result as not placed.
#include "engine/core/behaviour.h"

class PlacementSkip final : public qh::Behaviour {
  QH_TYPE(PlacementSkip)
  QH_METHODS(PlacementSkip, QH_METHOD(Skip))
 public:
  void Skip();
};
