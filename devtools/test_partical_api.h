#pragma once
// Developer check of the settings store, the immediate-mode labels and particle and
// animation settings: "TestScore" is written and read back at start (0) and on Space (1);
// the labels show the particle effect's duration, start lifetime and start delay.
// PlaySphereAni is bound to a button in the scene.
#include <functional>
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/render/particle_system.h"
#include "engine/routine/routine.h"

class TestParticalAPI : public qh::Behaviour {
  QH_TYPE(TestParticalAPI)
  QH_METHODS(TestParticalAPI, QH_METHOD(PlaySphereAni))
 public:
  using AniCallBack = std::function<void()>;
  static constexpr const char* kScoreKey = "TestScore";

  qh::Ref<qh::ParticleSystem> bloodParticle;
  qh::Ref<qh::Animator> SphereAni;

  void Start() override;
  void Update() override;
  void OnGUI() override;
  // Plays the state and calls back once the state current now has run its length.
  void AniPlay(qh::Ref<qh::Animator> animator, std::string aniName, AniCallBack aniCallBack);
  void PlaySphereAni();

  // The text form of a number as the labels show it: the shortest that reads back the same.
  static std::string NumberText(float value);

 private:
  qh::Routine DelayAni(qh::Ref<qh::Animator> animator, AniCallBack aniCallBack);
  void StoreAndLog(int value);
};
