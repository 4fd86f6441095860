#pragma once
// Shows the game's no-network warning, line break and all, to check how a long text wraps.
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/ui/text.h"

class TestString : public qh::Behaviour {
  QH_TYPE(TestString)
 public:
  qh::Ref<qh::Text> text;

  void Start() override;
};
