#pragma once
// A perspective (or orthographic) camera. A camera looks along its local +Z with +Y up;
// the view is right-handed like the rest of the math (and the art's previews), so the
// screen's right is forward x up: the camera's local -X. The first enabled camera of the
// loaded scenes draws. The view takes the reference screen's shape (Screen): the 540x960
// design's view, its top row at Screen::designTop(), and on a taller screen the rows
// above and below it added, so a phone sees more of the desk and nothing less at the
// sides. Screen points are reference pixels of that screen.
#include <glm/glm.hpp>

#include "engine/core/color.h"
#include "engine/core/component.h"

namespace qh {

struct Ray {
  glm::vec3 origin{0.0f};
  glm::vec3 direction{0.0f, 0.0f, 1.0f};
};

class Camera : public Component {
  QH_TYPE(Camera)
 public:
  float fieldOfView = 60.0f;  // vertical over the 960 rows of the design screen, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  bool orthographic = false;
  float orthographicSize = 5.0f;  // half the design screen's view height in world units
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
  bool enabled = true;
  // Slides the drawn picture by this many reference pixels (x right, y down) without
  // moving the camera: a shake that leaves the view, and so what has kept still, as it is.
  glm::vec2 screenShake{0.0f};

  // The camera that draws: the first enabled one active in the loaded scenes, or null.
  static Camera* main();

  glm::mat4 worldToCameraMatrix() const;  // GL camera space: looking down -Z
  glm::mat4 projectionMatrix() const;
  glm::mat4 viewProjectionMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }
  glm::vec3 forward() const;

  // Reference pixels (origin top left, y down); z is the distance in front of the camera.
  glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
  // The ray through a reference pixel.
  Ray ScreenPointToRay(const glm::vec2& screen) const;

  void Dump(nlohmann::json& out) const override;
};

}  // namespace qh
