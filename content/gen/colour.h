/*
 * Unpacks 0xRRGGBB numbers into float colours in 0..1 and interpolates linearly between colours.
 */
#pragma once
// Colour helpers shared by the generators.
#include <glm/glm.hpp>

namespace qh::gen {

inline glm::vec4 Rgb(unsigned hex, float alpha = 1.0f) {
  return glm::vec4(((hex >> 16) & 0xff) / 255.0f, ((hex >> 8) & 0xff) / 255.0f, (hex & 0xff) / 255.0f, alpha);
}
// t is not clamped, so values outside 0..1 extrapolate.
inline glm::vec4 Mix(glm::vec4 a, glm::vec4 b, float t) { return a + (b - a) * t; }
inline glm::vec3 Mix(glm::vec3 a, glm::vec3 b, float t) { return a + (b - a) * t; }

}  // namespace qh::gen
