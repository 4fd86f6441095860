/*
 * Sets the ambient light, then creates a tilted camera and one directional key light for scenes
 * that show 3D objects.
 */
#include "content/scenes/dev/dev_stage.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/render/camera.h"
#include "engine/render/light.h"

namespace qh::content::dev {

void DevStage(Scene& scene) {
  RenderSettings::ambientLight = {0.38f, 0.37f, 0.42f, 1.0f};
  GameObject* cam = scene.CreateRoot("Main Camera");
  cam->transform.localPosition = {0.0f, 5.2f, -4.6f};
  // A 48 degree pitch from height 5.2 meets the ground about 4.68 ahead, at z near 0.08, almost
  // the origin.
  cam->transform.localRotation = glm::quat(glm::radians(glm::vec3(48.0f, 0.0f, 0.0f)));
  auto* camera = cam->AddComponent<Camera>();
  camera->fieldOfView = 50.0f;
  camera->backgroundColor = {0.10f, 0.11f, 0.14f, 1.0f};
  GameObject* sun = scene.CreateRoot("Key Light");
  sun->transform.localRotation = glm::rotation(glm::vec3(0, 0, 1), glm::normalize(glm::vec3(0.35f, -1.0f, 0.6f)));
  sun->AddComponent<Light>()->intensity = 1.0f;
}

}  // namespace qh::content::dev
