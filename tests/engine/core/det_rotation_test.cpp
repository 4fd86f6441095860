// glm's rotation forms on the same-bits functions give glm's rotations: over a table of
// angles (zero, small, the turns, the gimbal pole), each agrees with its glm namesake to a
// few parts in a million.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/det_rotation.h"

namespace qh {
namespace {

constexpr float kClose = 2e-6f;

void ExpectNear(const glm::quat& got, const glm::quat& want, const char* what) {
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], kClose) << what << " component " << i;
}

TEST(DetRotation, EulerAnglesAndQuaternionsAgreeWithGlm) {
  const glm::vec3 angles[] = {{0.0f, 0.0f, 0.0f},     {0.3f, -1.2f, 2.5f},  {3.14159f, 0.0f, -3.14159f},
                              {-0.001f, 0.002f, 0.0f}, {0.7f, 1.5707f, 0.2f}, {2.0f, -1.5707f, -2.9f},
                              {0.0f, 0.0f, 1.5707964f}, {-2.8f, 0.4f, 0.0f}};
  for (const glm::vec3& a : angles) {
    SCOPED_TRACE(testing::Message() << a.x << " " << a.y << " " << a.z);
    const glm::quat q = dmath::EulerToQuat(a);
    ExpectNear(q, glm::quat(a), "euler to quaternion");
    const glm::vec3 back = dmath::QuatToEuler(q), want = glm::eulerAngles(q);
    // Near the pole pitch and roll trade places; the rotation they make is what must agree.
    ExpectNear(dmath::EulerToQuat(back), dmath::EulerToQuat(want), "quaternion to euler and back");
    if (std::abs(a.y) < 1.5f) {
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], want[i], 1e-5f) << "euler angle " << i;
    }
  }
}

TEST(DetRotation, AxisAngleSlerpAndMatrixAgreeWithGlm) {
  struct Case {
    float angle;
    glm::vec3 axis;
  };
  const Case cases[] = {{0.0f, {0, 1, 0}}, {3.14159265f, {0, 1, 0}}, {1.0471976f, {1, 0, 0}},
                        {-0.2094395f, {0, 0, 1}}, {2.5f, {0.48f, 0.6f, 0.64f}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    ExpectNear(dmath::AngleAxis(c.angle, c.axis), glm::angleAxis(c.angle, c.axis), "axis and angle");
    const glm::mat4 got = dmath::RotationMatrix(c.angle, c.axis), want = glm::rotate(glm::mat4(1.0f), c.angle, c.axis);
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) EXPECT_NEAR(got[i][j], want[i][j], kClose) << "matrix " << i << "," << j;
  }
  const glm::quat a = glm::angleAxis(0.3f, glm::vec3(0, 1, 0)), b = glm::angleAxis(2.9f, glm::vec3(0.6f, 0.8f, 0));
  // Opposite signs take the short way; nearly equal ones are mixed straight.
  const glm::quat pairs[][2] = {{a, b}, {a, -b}, {a, glm::angleAxis(0.3000001f, glm::vec3(0, 1, 0))}};
  for (const auto& p : pairs)
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f}) ExpectNear(dmath::Slerp(p[0], p[1], t), glm::slerp(p[0], p[1], t), "slerp");
}

}  // namespace
}  // namespace qh
