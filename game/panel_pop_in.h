#pragma once
// On a board: the game shows it when its logic says so, and this decides when the player
// sees it. It stays invisible and takes no press while a cut's beat runs (and for its
// first two frames, so the beat is seen first), then pops in: fades up and springs from
// slightly small, and only then takes presses.
#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace qh {
class GameObject;
class CanvasGroup;
}

class PanelPopIn : public qh::Behaviour {
  QH_TYPE(PanelPopIn)
 public:
  qh::Ref<qh::GameObject> card;  // what springs; the whole panel fades
  float popSeconds = 0.25f;

  bool visible() const { return shown_ >= 0.0f; }

  void OnEnable() override;
  void Update() override;
  void Dump(nlohmann::json& out) const override;

 private:
  void Apply(float alpha, float scale, bool live);
  float waited_ = 0.0f;
  float shown_ = -1.0f;  // seconds since it began to pop in; < 0: still waiting
};
