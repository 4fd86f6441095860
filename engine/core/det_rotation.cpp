/*
 * Converts, blends and builds rotations as glm quaternions and matrices, with no shared state.
 * Unqualified sin, cos, asin, acos and atan2 resolve to the qh::dmath versions because the code
 * sits in that namespace. Writing std:: before one, or reordering the arithmetic, can change the
 * last bits.
 */
#include "engine/core/det_rotation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/det_math.h"

namespace qh::dmath {

glm::quat EulerToQuat(const glm::vec3& radians) {
  const glm::vec3 h = radians * 0.5f;
  const glm::vec3 c(cos(h.x), cos(h.y), cos(h.z));
  const glm::vec3 s(sin(h.x), sin(h.y), sin(h.z));
  glm::quat q;
  q.w = c.x * c.y * c.z + s.x * s.y * s.z;
  q.x = s.x * c.y * c.z - c.x * s.y * s.z;
  q.y = c.x * s.y * c.z + s.x * c.y * s.z;
  q.z = c.x * c.y * s.z - s.x * s.y * c.z;
  return q;
}

glm::vec3 QuatToEuler(const glm::quat& q) {
  constexpr float kEpsilon = std::numeric_limits<float>::epsilon();
  // Pitch: at the singularity (both terms zero) taken from x and w alone.
  const float py = 2.0f * (q.y * q.z + q.w * q.x);
  const float px = q.w * q.w - q.x * q.x - q.y * q.y + q.z * q.z;
  const float pitch = std::fabs(px) <= kEpsilon && std::fabs(py) <= kEpsilon ? 2.0f * atan2(q.x, q.w) : atan2(py, px);
  // Rounding can carry the term just past 1, where asin would give NaN.
  const float yaw = asin(std::clamp(-2.0f * (q.x * q.z - q.w * q.y), -1.0f, 1.0f));
  const float roll = atan2(2.0f * (q.x * q.y + q.w * q.z), q.w * q.w + q.x * q.x - q.y * q.y - q.z * q.z);
  return {pitch, yaw, roll};
}

glm::quat AngleAxis(float radians, const glm::vec3& axis) {
  const float s = sin(radians * 0.5f);
  return glm::quat(cos(radians * 0.5f), axis * s);
}

glm::quat Slerp(const glm::quat& a, const glm::quat& b, float t) {
  glm::quat z = b;
  float cosTheta = glm::dot(a, b);
  if (cosTheta < 0.0f) {
    // b and -b are the same rotation, so the flip picks the shorter arc: a dot of -0.5 becomes
    // 0.5, an angle of 60 degrees instead of 120.
    z = -b;
    cosTheta = -cosTheta;
  }
  // Nearly the same: a straight mix, as sin(angle) nears zero.
  if (cosTheta > 1.0f - std::numeric_limits<float>::epsilon())
    return glm::quat(glm::mix(a.w, z.w, t), glm::mix(a.x, z.x, t), glm::mix(a.y, z.y, t), glm::mix(a.z, z.z, t));
  const float angle = acos(cosTheta);
  return (sin((1.0f - t) * angle) * a + sin(t * angle) * z) / sin(angle);
}

glm::mat4 RotationMatrix(float radians, const glm::vec3& axis) {
  const float c = cos(radians), s = sin(radians);
  // Unlike AngleAxis, this scales the axis to unit length itself.
  const glm::vec3 u = glm::normalize(axis);
  const glm::vec3 k = (1.0f - c) * u;
  // Indexed column first: a quarter turn about z has s = 1, so r[0][1] is 1 and x turns to y.
  glm::mat4 r(1.0f);
  r[0][0] = c + k[0] * u[0];
  r[0][1] = k[0] * u[1] + s * u[2];
  r[0][2] = k[0] * u[2] - s * u[1];
  r[1][0] = k[1] * u[0] - s * u[2];
  r[1][1] = c + k[1] * u[1];
  r[1][2] = k[1] * u[2] + s * u[0];
  r[2][0] = k[2] * u[0] + s * u[1];
  r[2][1] = k[2] * u[1] - s * u[0];
  r[2][2] = c + k[2] * u[2];
  return r;
}

}  // namespace qh::dmath
