#pragma once
// Controllers and objects for the animator tests: states "Idle" (looping 1 s), "Grab"
// (one-shot 0.5 s, back to Idle at exit time 1), "Cut" (one-shot 0.25 s, entered while the
// bool "Hit" is true), "Fade" (keys the colour alpha).
#include <memory>

#include "engine/anim/animated_color.h"
#include "engine/anim/animator.h"
#include "engine/core/scene.h"
#include "engine_fixture.h"

namespace qh::test {

inline std::shared_ptr<AnimationClip> MakeClip(std::string name, float length, bool loop) {
  auto clip = std::make_shared<AnimationClip>();
  clip->name = std::move(name);
  clip->length = length;
  clip->loop = loop;
  return clip;
}

inline std::shared_ptr<AnimatorController> MakeHandController() {
  auto idle = MakeClip("IdleClip", 1.0f, true);
  idle->Key("", AnimChannel::PositionY, 0.0f, 0.0f).Key("", AnimChannel::PositionY, 1.0f, 1.0f);
  auto grab = MakeClip("GrabClip", 0.5f, false);
  grab->Key("Finger", AnimChannel::RotationZ, 0.0f, 0.0f).Key("Finger", AnimChannel::RotationZ, 0.5f, 90.0f);
  auto cut = MakeClip("CutClip", 0.25f, false);
  cut->Key("", AnimChannel::ScaleX, 0.0f, 1.0f).Key("", AnimChannel::ScaleX, 0.25f, 2.0f);
  auto fade = MakeClip("FadeClip", 1.0f, false);
  fade->Key("", AnimChannel::ColorA, 0.0f, 1.0f).Key("", AnimChannel::ColorA, 1.0f, 0.0f);

  auto c = std::make_shared<AnimatorController>();
  c->name = "Hand";
  c->parameters = {{"Hit", false}};
  c->states = {
      {"Idle", idle, 1.0f, {{"Cut", std::nullopt, {{"Hit", true}}}}},
      {"Grab", grab, 1.0f, {{"Idle", 1.0f, {}}}},
      {"Cut", cut, 1.0f, {}},
      {"Fade", fade, 1.0f, {}},
  };
  c->defaultState = "Idle";
  return c;
}

// A colour holder standing in for a MeshRenderer or a UI Graphic.
class Tinted : public Component, public AnimatedColor {
  QH_TYPE(Tinted)
 public:
  Color color{1.0f, 0.5f, 0.25f, 1.0f};
  void SetAnimatedColor(const Color& c) override { color = c; }
  Color GetAnimatedColor() const override { return color; }
};

class AnimTest : public EngineTest {
 protected:
  // The first frame of a run has deltaTime 0: run it, so every counted frame is 1/60 s.
  void SetUp() override {
    EngineTest::SetUp();
    Frame();
  }
  Animator* MakeAnimated(const std::string& name = "Hand") {
    GameObject* o = CreateGameObject(name);
    o->AddChild("Finger");
    o->AddComponent<Tinted>();
    Animator* a = o->AddComponent<Animator>();
    a->controller = MakeHandController();
    return a;
  }
};

}  // namespace qh::test
