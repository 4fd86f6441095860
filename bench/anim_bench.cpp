// Animator cost: one animator step (Animators::StepAll) for 200 animated objects, each
// playing a looping clip that keys position, euler rotation, scale and colour on the
// object and two children; and the same with a state change requested every frame.
#include <benchmark/benchmark.h>

#include "engine/anim/animated_color.h"
#include "engine/anim/animator.h"
#include "engine/anim/animator_system.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/world.h"

namespace {

// Times Animators::StepAll over a scene of animated objects, once with the clips simply playing
// and once with a state asked of every animator before each step. MakeController builds the clips
// and states, MakeScene resets the world and hangs one shared controller on fresh objects, and the
// benchmarks loop over the result. Tint only stores the colour it is handed, so the receiver adds
// little to the measured time.
class Tint final : public qh::Component, public qh::AnimatedColor {
  QH_TYPE(Tint)
 public:
  qh::Color color{1.0f};
  void SetAnimatedColor(const qh::Color& c) override { color = c; }
  qh::Color GetAnimatedColor() const override { return color; }
};

std::shared_ptr<qh::AnimatorController> MakeController() {
  using qh::AnimChannel;
  auto idle = std::make_shared<qh::AnimationClip>();
  idle->name = "HandIdle";
  idle->length = 2.0f;
  idle->loop = true;
  for (const char* path : {"", "Fingers", "Fingers/Thumb"}) {
    // Steps of 0.25 are exact in a float, so t lands on 2.0 and each curve gets 9 keys, the last
    // one at the clip's end.
    for (float t = 0.0f; t <= 2.0f; t += 0.25f) {
      idle->Key(path, AnimChannel::PositionY, t, 0.1f * t);
      idle->Key(path, AnimChannel::RotationZ, t, 10.0f * t);
      idle->Key(path, AnimChannel::ScaleX, t, 1.0f + 0.05f * t);
    }
  }
  idle->Key("", AnimChannel::ColorA, 0.0f, 1.0f).Key("", AnimChannel::ColorA, 2.0f, 0.5f);
  // Copied once the keys are in, so the grab carries the same curves; its 0.3 s length stops far
  // short of their last key at 2 s.
  auto grab = std::make_shared<qh::AnimationClip>(*idle);
  grab->name = "HandGrab";
  grab->loop = false;
  grab->length = 0.3f;
  auto c = std::make_shared<qh::AnimatorController>();
  c->name = "Hand";
  c->parameters = {{"Cut", false}};
  c->states = {{"HandIdle", idle, 1.0f, {{"HandCut", std::nullopt, {{"Cut", true}}}}},
               {"HandGrab", grab, 1.0f, {{"HandIdle", 1.0f, {}}}},
               {"HandCut", grab, 1.0f, {}}};
  c->defaultState = "HandIdle";
  return c;
}

std::vector<qh::Animator*> MakeScene(int count) {
  qh::World::Get().Reset();
  qh::Time::Reset();
  auto controller = MakeController();
  std::vector<qh::Animator*> out;
  for (int i = 0; i < count; ++i) {
    qh::GameObject* o = qh::CreateGameObject("Hand" + std::to_string(i));
    o->AddChild("Fingers")->AddChild("Thumb");
    o->AddComponent<Tint>();
    auto* a = o->AddComponent<qh::Animator>();
    a->controller = controller;
    out.push_back(a);
  }
  // One step ahead of the timed loop keeps first-step work out of the figures.
  qh::Animators::StepAll(1.0f / 60.0f);
  return out;
}

void BM_AnimatorStep200(benchmark::State& state) {
  MakeScene(200);
  for (auto _ : state) qh::Animators::StepAll(1.0f / 60.0f);
  state.counters["animators"] = 200;
  qh::World::Get().Reset();
}
BENCHMARK(BM_AnimatorStep200)->Unit(benchmark::kMicrosecond);

void BM_AnimatorStep200WithPlayEveryFrame(benchmark::State& state) {
  auto animators = MakeScene(200);
  bool grab = false;
  for (auto _ : state) {
    grab = !grab;
    // The flag flips first, so requests run HandGrab, HandIdle, HandGrab and so on, beginning with
    // a state other than the default.
    for (auto* a : animators) a->Play(grab ? "HandGrab" : "HandIdle");
    qh::Animators::StepAll(1.0f / 60.0f);
  }
  qh::World::Get().Reset();
}
BENCHMARK(BM_AnimatorStep200WithPlayEveryFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
