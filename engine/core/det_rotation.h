#pragma once
// glm's rotation forms on the same-bits functions (det_math.h): glm's own call the C
// library's sin, cos, acos, asin and atan2. Each computes what its glm namesake does, in
// the same order of float operations.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace qh::dmath {

// glm::quat(euler): angles in radians about x, y, z.
glm::quat EulerToQuat(const glm::vec3& radians);
// glm::eulerAngles: pitch, yaw, roll in radians.
glm::vec3 QuatToEuler(const glm::quat& q);
// glm::angleAxis: the axis of unit length.
glm::quat AngleAxis(float radians, const glm::vec3& axis);
// glm::slerp, the short way round.
glm::quat Slerp(const glm::quat& a, const glm::quat& b, float t);
// glm::rotate(glm::mat4(1), radians, axis).
glm::mat4 RotationMatrix(float radians, const glm::vec3& axis);

}  // namespace qh::dmath
