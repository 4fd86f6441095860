#pragma once
// On a board: the game shows it when its logic says so, and this decides when the player
// sees it. It stays invisible and takes no press while a cut's beat runs (and for its
// first two frames, so the beat is seen first), then pops in: fades up and springs from
// slightly small, and only then takes presses.
//
// It moves on the run clock in OnGUI, so it also pops in a panel opened while the scene is
// paused. Such a panel opens during a pause, when no behaviour starts, so its pop-in sits
// on an object that runs all along and watches the panel (`panel`); without one it watches
// its own object. A watched panel stays locked while it is closed, so a press in the frame
// it opens cannot reach it either.
#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace qh {
class GameObject;
class CanvasGroup;
}

class PanelPopIn : public qh::Behaviour {
  QH_TYPE(PanelPopIn)
 public:
  qh::Ref<qh::GameObject> panel;  // what fades and locks; empty: this object
  qh::Ref<qh::GameObject> card;   // what springs
  float popSeconds = 0.25f;

  bool visible() const { return shown_ >= 0.0f; }
  bool settled() const { return shown_ >= popSeconds; }

  void OnEnable() override;
  void OnGUI() override;
  void Dump(nlohmann::json& out) const override;

 private:
  qh::GameObject& Panel();
  void Restart();
  void Apply(float alpha, float scale, bool live);
  bool open_ = false;
  float waited_ = 0.0f;
  float shown_ = -1.0f;  // seconds since it began to pop in; < 0: still waiting
};
