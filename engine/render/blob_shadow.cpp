/*
 * Works out where a blob shadow lies and how dark it is. footprint() reads the object's transform
 * and the component's settings, then hands plain numbers to Compute, which holds the one rule for
 * fading and spreading.
 */
#include "engine/render/blob_shadow.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"

namespace qh {

BlobShadow::Footprint BlobShadow::Compute(glm::vec3 centre, float height, glm::vec2 axisX, glm::vec2 axisZ,
                                          float opacity, float fadeHeight, float growth, float planeY) {
  Footprint f;
  const float h = std::max(0.0f, height);
  // At opacity 0.5, fadeHeight 4 and growth 0.25, a height of 2 gives fade 0.5, grow 1.5 and alpha
  // 0.167.
  const float fade = fadeHeight > 0.0f ? std::clamp(1.0f - h / fadeHeight, 0.0f, 1.0f) : 1.0f;
  const float grow = 1.0f + growth * h;
  f.centre = {centre.x, planeY, centre.z};
  f.axisX = axisX * grow;
  f.axisZ = axisZ * grow;
  // Darkness spreads over the larger area and is gone at fadeHeight.
  f.alpha = std::clamp(opacity, 0.0f, 1.0f) * fade / grow;
  return f;
}

BlobShadow::Footprint BlobShadow::footprint() const {
  const Transform& t = transform();
  const glm::vec3 p = t.position() + offset;
  // Follow the object's heading on the desk, ignore its tilt.
  const glm::vec3 ax = t.rotation() * glm::vec3(1.0f, 0.0f, 0.0f);
  glm::vec2 dir(ax.x, ax.z);
  const float len = glm::length(dir);
  // A local x axis pointing straight up has no heading, so world x stands in and nothing is
  // divided by zero.
  dir = len > 1e-4f ? dir / len : glm::vec2(1.0f, 0.0f);
  const glm::vec2 perp(-dir.y, dir.x);
  const glm::vec3 scale = t.lossyScale();
  const glm::vec2 half = size * 0.5f * glm::vec2(std::abs(scale.x), std::abs(scale.z));
  return Compute(p, p.y - planeY, dir * half.x, perp * half.y, opacity, fadeHeight, growth, planeY);
}

}  // namespace qh
