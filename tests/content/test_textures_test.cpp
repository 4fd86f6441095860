// The developer scenes' test textures: one look each, told apart at a glance, and a bad
// number answered with a warning and texture 1.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "content/gen/test_textures.h"
#include "engine/core/log.h"

namespace qh::gen {
namespace {

// Sums in double, leaves alpha out, and divides by the pixel count, so the image must not be
// empty.
glm::vec3 Mean(const Image& img) {
  glm::dvec3 sum(0);
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const std::uint8_t* p = img.at(x, y);
      sum += glm::dvec3(p[0], p[1], p[2]);
    }
  return glm::vec3(sum / double(img.width * img.height));
}

TEST(TestTextures, FiveOpaqueTexturesEachInItsOwnColour) {
  std::vector<glm::vec3> means;
  for (int n = 1; n <= kTestTextureCount; ++n) {
    const Image img = MakeTestTexture(n);
    ASSERT_EQ(img.width, 256);
    ASSERT_EQ(img.height, 256);
    // Starts at byte 3 and steps by 4, which visits the alpha byte of each RGBA pixel.
    for (size_t i = 3; i < img.rgba.size(); i += 4) ASSERT_EQ(img.rgba[i], 255) << n;
    EXPECT_EQ(img.rgba, MakeTestTexture(n).rgba) << "the same every time";
    means.push_back(Mean(img));
  }
  // Starting b at a + 1 compares each pair once. The distance is in 0 to 255 colour units: means
  // apart by (4, 4, 4) give 6.9 and pass, (3, 3, 3) gives 5.2 and fails.
  for (size_t a = 0; a < means.size(); ++a)
    for (size_t b = a + 1; b < means.size(); ++b)
      EXPECT_GT(glm::length(means[a] - means[b]), 6.0f) << "textures " << a + 1 << " and " << b + 1 << " look alike";
}

TEST(TestTextures, AnUnknownNumberWarnsAndGivesTextureOne) {
  std::vector<std::string> log;
  const int id = Debug::AddListener([&](std::string_view l) { log.emplace_back(l); });
  // 0 and 6 lie just outside the five valid numbers. The call for texture 1 must itself log
  // nothing, or the count would exceed one.
  for (int n : {0, 6, -1}) {
    log.clear();
    EXPECT_EQ(MakeTestTexture(n).rgba, MakeTestTexture(1).rgba) << n;
    ASSERT_EQ(log.size(), 1u) << n;
    EXPECT_NE(log[0].find("no test texture " + std::to_string(n)), std::string::npos) << log[0];
  }
  Debug::RemoveListener(id);
}

}  // namespace
}  // namespace qh::gen
