#pragma once
// The moment after a cut, before any board: for beatSeconds the blade stays in the hand
// in slow motion, the view shakes and the blood (or, for children, sparks and confetti)
// shows. Only the presentation slows: the game clock, the game's logic and its timers
// keep their pace. Boards shown meanwhile stay invisible and untouchable (PanelPopIn asks
// Holding()) and pop in when the beat is over.
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/core/prefab.h"

namespace qh {
class GameObject;
}

class CutBeat : public qh::Behaviour {
  QH_TYPE(CutBeat)
 public:
  float beatSeconds = 0.8f;
  float slowSeconds = 0.55f;  // of the beat, with the blades at slowSpeed
  float slowSpeed = 0.3f;
  float shake = 0.018f;       // metres at the start, dying away
  bool childMode = false;

  // A beat is running (the boards wait).
  static bool Holding();

  void Start() override;
  void Update() override;
  void OnDisable() override;
  void Dump(nlohmann::json& out) const override;

 private:
  void Begin();
  void End();
  void SetBladeSpeed(float speed);
  static inline qh::Ref<CutBeat> _current;
  std::string lastHand_;
  float beat_ = -1.0f;  // seconds into the beat; < 0: none
  glm::vec3 cameraHome_{0.0f};
  qh::Ref<qh::GameObject> camera_;
};
