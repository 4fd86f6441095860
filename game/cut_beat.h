#pragma once
// The moment after a cut, before any board: the blade stops dead in the hand for a
// hit-stop, then stays there in slow motion; the picture jolts and settles (the camera's
// screen shake: the view itself keeps still, and the desk with it in the still layer), the screen's
// edges flash, a sharp slash sounds over the cut, and the blood (or, for children, sparks
// and confetti) shows. Only the presentation slows: the game clock, the game's logic and its timers
// keep their pace. Boards shown meanwhile stay invisible and untouchable (PanelPopIn asks
// Holding()) and pop in when the beat is over.
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/core/prefab.h"

namespace qh {
class AudioSource;
class Camera;
class GameObject;
class UIImage;
}

class CutBeat : public qh::Behaviour {
  QH_TYPE(CutBeat)
 public:
  float beatSeconds = 0.8f;
  float slowSeconds = 0.55f;  // of the beat, with the blades at slowSpeed
  float slowSpeed = 0.3f;
  float hitStopSeconds = 0.08f;  // the blades stand still at the start
  float shake = 22.0f;           // reference pixels the picture jolts at the start, easing out
  float flashSeconds = 0.35f;
  float flashAlpha = 0.8f;
  bool childMode = false;
  qh::Ref<qh::UIImage> flash;    // the screen's edges, tinted by the scene
  qh::Ref<qh::AudioSource> slash;  // plays its clip at the cut

  // A beat is running (the boards wait).
  static bool Holding();

  void Start() override;
  void Update() override;
  void OnDisable() override;
  void Dump(nlohmann::json& out) const override;

 private:
  void Begin();
  void End();
  void TakeBlades();
  void SetBladeSpeed(float speed);
  void SetFlash(float alpha);
  static inline qh::Ref<CutBeat> _current;
  std::string lastHand_;
  float beat_ = -1.0f;  // seconds into the beat; < 0: none
  qh::Ref<qh::Camera> camera_;
  std::vector<qh::Ref<qh::Animator>> blades_;
};
