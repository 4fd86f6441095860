// "92_TestChangeTexture": a plane whose material takes the test textures, and a flag.
// A click or touch is a texture step (the scene calls TestEvent by name every frame, as
// an engine scene wires it); Space shows the next flag.
#include <glm/gtc/quaternion.hpp>

#include "content/dev_resources.h"
#include "content/gen/shapes.h"
#include "content/play_resources.h"
#include "content/scenes/dev/dev_kit.h"
#include "content/scenes/dev/dev_scenes.h"
#include "content/scenes/dev/dev_stage.h"
#include "content/scenes/ui_kit.h"
#include "devtools/test_change_texture.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/image.h"

namespace qh::content {
namespace {

class TextureEventWiring final : public Behaviour {
  QH_TYPE(TextureEventWiring)
 public:
  Ref<TestChangeTexture> target;
  void Update() override {
    if (target) target->CallMethod("TestEvent");
  }
};

}  // namespace

void BuildChangeTextureScene(Scene& scene) {
  RegisterDevResources();
  RegisterPlayResources();
  dev::DevStage(scene);
  GameObject* canvas = dev::DevScreen(scene, "Texture and flag swap",
                                      "Click: next texture (1 to 4, then 1 again)\nSpace: next flag", false);

  auto material = std::make_shared<Material>("TestPlane", Colors::White);
  GameObject* plane = scene.CreateRoot("TestPlane");
  plane->transform.localPosition = {0.0f, 0.0f, 0.9f};
  // Turned to face the camera, so the textures' numbers read upright.
  plane->transform.localRotation = glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0));
  plane->AddComponent<MeshRenderer>(std::make_shared<Mesh>("TestPlane", gen::QuadXZ(3.2f, 3.2f)), material);

  using namespace ui;
  GameObject* flagBox = Rect(canvas, "FlagFrame", {0.5f, 1.0f}, {0.0f, -130.0f}, {170.0f, 116.0f});
  AddRounded(flagBox, Color{1.0f, 1.0f, 1.0f, 0.15f}, 10.0f);
  UIImage* flag = AddImage(Rect(flagBox, "image", {0.5f, 0.5f}, {0.0f, 0.0f}, {150.0f, 100.0f}), Colors::White);
  flag->preserveAspect = true;

  auto* test = scene.CreateRoot("TestChangeTexture")->AddComponent<TestChangeTexture>();
  test->testPlaneMat = material;
  test->image = flag;
  test->gameObject().AddComponent<TextureEventWiring>()->target = test;
  dev::Readout(canvas, "Index", 600.0f, [t = Ref<TestChangeTexture>(test), material]() -> std::string {
    if (!t) return "";
    return "index " + std::to_string(t->index) + "   plane: " +
           (material->mainTexture ? material->mainTexture->name() : std::string("no texture"));
  });
}

}  // namespace qh::content
