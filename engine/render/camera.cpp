#include "engine/render/camera.h"

#include <cmath>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/ui/screen.h"
#include "engine/ui/viewport.h"

namespace qh {
namespace {

// Checks the object before its children, depth first; an inactive or dead object ends the search
// of its whole subtree.
Camera* FirstCamera(const GameObject& o) {
  if (!o.alive() || !o.activeInHierarchy()) return nullptr;
  for (auto& c : o.components())
    if (auto* cam = dynamic_cast<Camera*>(c.get()); cam && cam->alive() && cam->enabled) return cam;
  for (auto& child : o.children())
    if (Camera* cam = FirstCamera(*child)) return cam;
  return nullptr;
}

}  // namespace

Camera* Camera::main() {
  for (Scene* s : LoadedScenes())
    for (auto& root : s->roots())
      if (Camera* cam = FirstCamera(*root)) return cam;
  return nullptr;
}

glm::mat4 Camera::worldToCameraMatrix() const {
  // Rigid part only: a scaled parent must not squash the view.
  const Transform& t = transform();
  const glm::mat4 rigid = glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
  // Our cameras look along +Z, GL's along -Z: half a turn about Y, which keeps the view
  // right-handed (no mirror, counter-clockwise faces stay front faces).
  const glm::mat4 halfTurn = glm::rotate(glm::mat4(1.0f), glm::pi<float>(), glm::vec3(0.0f, 1.0f, 0.0f));
  return halfTurn * glm::inverse(rigid);
}

glm::mat4 Camera::projectionMatrix() const {
  const float designAspect = Viewport::kReferenceWidth / Viewport::kReferenceHeight;
  const float extra = Screen::size().y - Viewport::kReferenceHeight;
  if (extra <= 0.0f) {  // the design screen's own view, exactly
    if (orthographic) {
      const float h = orthographicSize, w = h * designAspect;
      return glm::ortho(-w, w, -h, h, nearClipPlane, farClipPlane);
    }
    return glm::perspective(glm::radians(fieldOfView), designAspect, nearClipPlane, farClipPlane);
  }
  // A taller screen: the design's view with rows added above it down to its place on the
  // screen, and the rest below.
  const float h = orthographic ? orthographicSize : nearClipPlane * std::tan(glm::radians(fieldOfView) * 0.5f);
  const float row = 2.0f * h / Viewport::kReferenceHeight;
  const float above = Screen::designTop() * row, below = (extra - Screen::designTop()) * row;
  const float w = h * designAspect;
  if (orthographic) return glm::ortho(-w, w, -h - below, h + above, nearClipPlane, farClipPlane);
  return glm::frustum(-w, w, -h - below, h + above, nearClipPlane, farClipPlane);
}

glm::vec3 Camera::forward() const { return transform().rotation() * glm::vec3(0.0f, 0.0f, 1.0f); }

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
  const glm::vec4 view = worldToCameraMatrix() * glm::vec4(world, 1.0f);
  const glm::vec4 clip = projectionMatrix() * view;
  if (clip.w == 0.0f) return {0.0f, 0.0f, -view.z};
  const glm::vec3 ndc = glm::vec3(clip) / clip.w;
  const glm::vec2 screen = Screen::size();
  return {(ndc.x * 0.5f + 0.5f) * screen.x, (0.5f - ndc.y * 0.5f) * screen.y, -view.z};
}

Ray Camera::ScreenPointToRay(const glm::vec2& point) const {
  const glm::vec2 screen = Screen::size();
  const glm::vec2 ndc(point.x / screen.x * 2.0f - 1.0f, 1.0f - point.y / screen.y * 2.0f);
  const glm::mat4 inv = glm::inverse(viewProjectionMatrix());
  glm::vec4 a = inv * glm::vec4(ndc, -1.0f, 1.0f);
  glm::vec4 b = inv * glm::vec4(ndc, 1.0f, 1.0f);
  a /= a.w;
  b /= b.w;
  return {glm::vec3(a), glm::normalize(glm::vec3(b - a))};
}

void Camera::Dump(nlohmann::json& out) const {
  out["enabled"] = enabled;
  out["fieldOfView"] = fieldOfView;
  if (screenShake != glm::vec2(0.0f)) out["screenShake"] = {screenShake.x, screenShake.y};
}

}  // namespace qh
