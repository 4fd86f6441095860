// "93_TestParticalAPI": a looping blood effect whose settings the immediate-mode labels
// show, a sphere with a "SphereJump" state and buttons for it, and the "TestScore" setting
// written at start and on Space.
#include <memory>

#include "content/gen/shapes.h"
#include "content/scenes/dev/dev_kit.h"
#include "content/scenes/dev/dev_scenes.h"
#include "content/scenes/dev/dev_stage.h"
#include "content/scenes/ui_kit.h"
#include "devtools/test_partical_api.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/log.h"
#include "engine/render/blob_shadow.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"

namespace qh::content {
namespace {

std::shared_ptr<const AnimatorController> SphereController() {
  auto jump = std::make_shared<AnimationClip>();
  jump->name = "SphereJump";
  jump->length = 0.8f;
  // Up fast, a hang at the top, down faster, a small squash on landing.
  jump->Key("", AnimChannel::PositionY, 0.0f, 0.5f)
      .Key("", AnimChannel::PositionY, 0.3f, 1.9f)
      .Key("", AnimChannel::PositionY, 0.45f, 2.0f)
      .Key("", AnimChannel::PositionY, 0.7f, 0.5f)
      .Key("", AnimChannel::ScaleY, 0.0f, 1.0f)
      .Key("", AnimChannel::ScaleY, 0.7f, 1.0f)
      .Key("", AnimChannel::ScaleY, 0.75f, 0.8f)
      .Key("", AnimChannel::ScaleY, 0.8f, 1.0f);
  // At rest: a slow breath, so the sphere reads as alive and its state has a length.
  auto idle = std::make_shared<AnimationClip>();
  idle->name = "SphereIdle";
  idle->length = 0.5f;
  idle->loop = true;
  idle->Key("", AnimChannel::ScaleY, 0.0f, 1.0f).Key("", AnimChannel::ScaleY, 0.25f, 0.97f).Key("", AnimChannel::ScaleY, 0.5f, 1.0f);
  auto c = std::make_shared<AnimatorController>();
  c->name = "Sphere";
  c->states = {
      {"SphereIdle", idle, 1.0f, {}},
      {"SphereJump", jump, 1.0f, {{"SphereIdle", 1.0f, {}}}},
  };
  c->defaultState = "SphereIdle";
  return c;
}

// The scene's own use of AniPlay: a jump, then a log line once the state that was playing
// when it was asked has run its length (none from rest, a whole jump during one).
class SphereJumpReport final : public Behaviour {
  QH_TYPE(SphereJumpReport)
  QH_METHODS(SphereJumpReport, QH_METHOD(JumpAndReport))
 public:
  Ref<TestParticalAPI> test;
  void JumpAndReport() {
    if (test) test->AniPlay(test->SphereAni, "SphereJump", [] { Debug::Log("AniPlay: callback"); });
  }
};

}  // namespace

void BuildParticleScene(Scene& scene) {
  dev::DevStage(scene);
  GameObject* canvas = dev::DevScreen(scene, "Particles, labels, settings", "Space: store 1 under TestScore", false);

  GameObject* floor = scene.CreateRoot("Floor");
  floor->transform.localPosition = {0.0f, 0.0f, 0.9f};
  floor->AddComponent<MeshRenderer>(std::make_shared<Mesh>("Floor", gen::QuadXZ(4.0f, 4.0f)),
                                    std::make_shared<Material>("Floor", Color{0.42f, 0.36f, 0.30f, 1.0f}));

  GameObject* sphere = scene.CreateRoot("Sphere");
  sphere->transform.localPosition = {-0.7f, 0.5f, 0.9f};
  auto sphereMat = std::make_shared<Material>("Sphere", Color{0.30f, 0.55f, 0.95f, 1.0f});
  sphereMat->specular = 0.4f;
  sphere->AddComponent<MeshRenderer>(std::make_shared<Mesh>("Sphere", gen::Sphere(0.5f, 24, 16)), sphereMat);
  auto* shadow = sphere->AddComponent<BlobShadow>();
  shadow->size = {1.1f, 1.1f};
  shadow->opacity = 0.55f;
  auto* animator = sphere->AddComponent<Animator>();
  animator->controller = SphereController();

  GameObject* blood = scene.CreateRoot("bloodParticle");
  blood->transform.localPosition = {0.9f, 0.1f, 0.9f};
  auto* ps = blood->AddComponent<ParticleSystem>();
  ps->looping = true;
  ps->duration = 1.5f;
  ps->startDelay = 0.25f;
  ps->startLifetime = 0.9f;
  ps->startSpeed = 3.2f;
  ps->startSize = 0.12f;
  ps->burstCount = 24;
  ps->emissionRate = 10.0f;
  ps->spreadAngle = 35.0f;
  ps->gravityModifier = 0.9f;
  ps->startColor = {0.55f, 0.02f, 0.04f, 1.0f};

  auto* test = scene.CreateRoot("TestParticalAPI")->AddComponent<TestParticalAPI>();
  test->bloodParticle = ps;
  test->SphereAni = animator;
  auto* report = test->gameObject().AddComponent<SphereJumpReport>();
  report->test = test;

  using namespace ui;
  MakeButton(canvas, "JumpBtn", "Jump", {0.5f, 0.0f}, {-125.0f, 280.0f}, {220.0f, 70.0f}, kPrimary, test,
             "PlaySphereAni", 28);
  MakeButton(canvas, "JumpReportBtn", "Jump + callback", {0.5f, 0.0f}, {125.0f, 280.0f}, {240.0f, 70.0f},
             kSecondary, report, "JumpAndReport", 24);
}

}  // namespace qh::content
