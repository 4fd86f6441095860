// Desk textures, the banknote and effect sprites: sizes, distinctness, tiling, softness.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "content/gen/banknote.h"
#include "content/gen/desk.h"
#include "content/gen/effects.h"
#include "engine/core/log.h"
#include "mesh_checks.h"

namespace qh::gen {
namespace {

using testing::ExpectWellFormed;

glm::vec3 Pixel(const Image& img, int x, int y) {
  const std::uint8_t* p = img.at(x, y);
  return glm::vec3(p[0], p[1], p[2]);
}

// Mean colour, spread, and how much neighbouring pixels differ across and along:
// enough to tell a felt from a wood of the same colour.
struct Look {
  glm::vec3 mean{0}, spread{0};
  float acrossGrain = 0, alongGrain = 0;
};

Look Describe(const Image& img) {
  Look l;
  const float n = static_cast<float>(img.width * img.height);
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) l.mean += Pixel(img, x, y) / n;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const glm::vec3 d = Pixel(img, x, y) - l.mean;
      l.spread += d * d / n;
      const glm::vec3 c = Pixel(img, x, y);
      l.acrossGrain += glm::length(c - Pixel(img, (x + 1) % img.width, y)) / n;
      l.alongGrain += glm::length(c - Pixel(img, x, (y + 1) % img.height)) / n;
    }
  l.spread = glm::sqrt(l.spread);
  return l;
}

float Distance(const Look& a, const Look& b) {
  return glm::length(a.mean - b.mean) + glm::length(a.spread - b.spread) + std::abs(a.acrossGrain - b.acrossGrain) +
         std::abs(a.alongGrain - b.alongGrain);
}

TEST(DeskTextures, TwentyDistinctOpaqueMaterials) {
  ASSERT_EQ(DeskTextureCount(), 20);
  std::vector<Look> looks;
  for (int i = 0; i < 20; ++i) {
    const Image img = MakeDeskTexture(i, 64);
    ASSERT_EQ(img.width, 64);
    ASSERT_EQ(img.height, 64);
    for (size_t k = 3; k < img.rgba.size(); k += 4) ASSERT_EQ(img.rgba[k], 255) << DeskTextureName(i);
    looks.push_back(Describe(img));
    EXPECT_FALSE(DeskTextureName(i).empty());
  }
  for (int a = 0; a < 20; ++a)
    for (int b = a + 1; b < 20; ++b)
      EXPECT_GT(Distance(looks[a], looks[b]), 12.0f) << DeskTextureName(a) << " looks like " << DeskTextureName(b);
}

TEST(DeskTextures, TileWithoutASeam) {
  // The desk repeats its texture, so the last row must run on into the first no worse
  // than neighbouring rows inside the picture do (board joints included), and likewise
  // for columns.
  for (int i = 0; i < DeskTextureCount(); ++i) {
    const Image img = MakeDeskTexture(i, 128);
    const int n = img.width;
    auto rowStep = [&](int a, int b) {
      float d = 0;
      for (int k = 0; k < n; ++k) d += glm::length(Pixel(img, k, a) - Pixel(img, k, b));
      return d;
    };
    auto colStep = [&](int a, int b) {
      float d = 0;
      for (int k = 0; k < n; ++k) d += glm::length(Pixel(img, a, k) - Pixel(img, b, k));
      return d;
    };
    float innerRows = 0, innerCols = 0;
    for (int k = 1; k < n; ++k) {
      innerRows = std::max(innerRows, rowStep(k - 1, k));
      innerCols = std::max(innerCols, colStep(k - 1, k));
    }
    EXPECT_LE(rowStep(n - 1, 0), 1.1f * innerRows + n) << DeskTextureName(i);
    EXPECT_LE(colStep(n - 1, 0), 1.1f * innerCols + n) << DeskTextureName(i);
  }
}

TEST(DeskTextures, SameEveryTimeAndBadInputFallsBack) {
  EXPECT_EQ(MakeDeskTexture(7, 64).rgba, MakeDeskTexture(7, 64).rgba);
  std::vector<std::string> lines;
  const int id = Debug::AddListener([&](std::string_view l) { lines.emplace_back(l); });
  const Image bad = MakeDeskTexture(20, 64), tiny = MakeDeskTexture(0, 0);
  Debug::RemoveListener(id);
  EXPECT_EQ(lines.size(), 2u);
  EXPECT_EQ(bad.rgba, MakeDeskTexture(0, 64).rgba);
  EXPECT_EQ(tiny.width, 256);
}

TEST(Desk, SlabCoversTheTableAndRunsOnPastItsFarEdgeWithItsTopAtZero) {
  const MeshData desk = MakeDesk();
  ExpectWellFormed(desk, "desk");
  ASSERT_EQ(desk.uvs.size(), desk.positions.size());
  glm::vec3 lo(1e9f), hi(-1e9f);
  testing::Bounds(desk, glm::vec3(0), lo, hi);
  EXPECT_NEAR(hi.y, 0.0f, 1e-6f);
  EXPECT_NEAR(lo.x, -0.5f * kDeskWidth, 1e-4f);
  EXPECT_NEAR(hi.x, 0.5f * kDeskWidth, 1e-4f);
  EXPECT_NEAR(hi.z, 0.5f * kDeskDepth, 1e-4f) << "the near edge is the table's";
  EXPECT_NEAR(lo.z, -0.5f * kDeskDepth - kDeskRunOn, 1e-4f) << "the far edge lies past the table's";
  // The top's uvs keep texels square: v spans its depth / width times what u spans.
  glm::vec2 uvLo(1e9f), uvHi(-1e9f), topLo(1e9f), topHi(-1e9f);
  for (size_t i = 0; i < desk.positions.size(); ++i)
    if (desk.normals[i].y > 0.99f) {
      uvLo = glm::min(uvLo, desk.uvs[i]);
      uvHi = glm::max(uvHi, desk.uvs[i]);
      topLo = glm::min(topLo, glm::vec2(desk.positions[i].x, desk.positions[i].z));
      topHi = glm::max(topHi, glm::vec2(desk.positions[i].x, desk.positions[i].z));
    }
  // The top's triangles cover its rectangle once, with no gap or overlap where the run-on
  // meets the table.
  float area = 0.0f;
  for (size_t t = 0; t < desk.indices.size(); t += 3) {
    const auto a = desk.indices[t], b = desk.indices[t + 1], c = desk.indices[t + 2];
    if (desk.normals[a].y < 0.99f || desk.normals[b].y < 0.99f || desk.normals[c].y < 0.99f) continue;
    area += 0.5f * glm::length(glm::cross(desk.positions[b] - desk.positions[a], desk.positions[c] - desk.positions[a]));
  }
  EXPECT_NEAR(area, (topHi.x - topLo.x) * (topHi.y - topLo.y), 1e-3f);
  EXPECT_NEAR((uvHi.y - uvLo.y) / (uvHi.x - uvLo.x), (topHi.y - topLo.y) / (topHi.x - topLo.x), 1e-4f);
}

TEST(Banknote, ThinGreenNoteWithADarkDenomination) {
  const MeshData note = MakeBanknote();
  ExpectWellFormed(note, "banknote");
  glm::vec3 lo(1e9f), hi(-1e9f);
  testing::Bounds(note, glm::vec3(0), lo, hi);
  EXPECT_NEAR(lo.y, 0.0f, 1e-6f);
  EXPECT_NEAR(hi.x - lo.x, 0.30f, 1e-4f);
  // As thick as the stack's step: stacked notes touch, and their edges do not fight.
  EXPECT_NEAR(hi.y - lo.y, kBanknoteStackStep, 1e-5f);
  EXPECT_NEAR(hi.z - lo.z, 0.15f, 2e-3f);  // the strap stands a hair proud of the long edges

  const Image tex = MakeBanknoteTexture(256);
  ASSERT_EQ(tex.width, 256);
  ASSERT_EQ(tex.height, 128);
  const Look l = Describe(tex);
  EXPECT_GT(l.mean.g, l.mean.r + 15);
  EXPECT_GT(l.mean.g, l.mean.b + 15);
  // The big "100" sits on a light panel on the right: both ink and paper there.
  int ink = 0, light = 0;
  for (int y = 44; y < 84; ++y)
    for (int x = 136; x < 222; ++x) {
      const float v = glm::length(Pixel(tex, x, y));
      ink += v < 120;
      light += v > 330;
    }
  EXPECT_GT(ink, 600);
  EXPECT_GT(light, 600);
  EXPECT_EQ(MakeBanknoteTexture(256).rgba, tex.rgba);
}

TEST(Effects, MeshesAreWellFormed) {
  ExpectWellFormed(MakeSparkMesh(), "spark");
  ExpectWellFormed(MakeBloodDrop(), "blood drop");
  ExpectWellFormed(MakeBloodPool(), "blood pool");
  ExpectWellFormed(MakeConfettiQuad(), "confetti");
  EXPECT_GE(ConfettiPalette().size(), 5u);
  // A spark fades out toward its tail.
  const MeshData spark = MakeSparkMesh();
  for (size_t i = 0; i < spark.positions.size(); ++i)
    EXPECT_EQ(spark.colors[i].a, spark.positions[i].x < -0.5f ? 0.0f : 1.0f);
}

TEST(Effects, SpritesHaveSoftEdgesAndTheRightColours) {
  const Image disk = MakeSoftDisk(64);
  EXPECT_GT(disk.at(32, 32)[3], 240);
  EXPECT_EQ(disk.at(0, 0)[3], 0);
  // Alpha falls steadily from the middle outward, with no hard step.
  int prev = 256, biggestStep = 0;
  for (int x = 32; x < 64; ++x) {
    const int a = disk.at(x, 32)[3];
    EXPECT_LE(a, prev);
    if (prev != 256) biggestStep = std::max(biggestStep, prev - a);
    prev = a;
  }
  EXPECT_LT(biggestStep, 32);

  const Image pool = MakeBloodPoolTexture(128);
  const std::uint8_t* mid = pool.at(64, 64);
  EXPECT_GT(mid[3], 200);
  EXPECT_GT(mid[0], 3 * mid[1]);  // dark red
  EXPECT_LT(mid[0], 200);
  EXPECT_EQ(pool.at(0, 0)[3], 0);
  int partial = 0;
  for (size_t k = 3; k < pool.rgba.size(); k += 4) partial += pool.rgba[k] > 20 && pool.rgba[k] < 200;
  EXPECT_GT(partial, 100) << "the pool's edge should be soft";

  const Image spark = MakeSparkTexture(64);
  const std::uint8_t* hot = spark.at(32, 32);
  EXPECT_GT(hot[0], 240);
  EXPECT_GT(hot[1], 200);
  EXPECT_EQ(spark.at(32, 2)[3], 0) << "a streak is wider than it is tall";
  EXPECT_GT(spark.at(12, 32)[3], 20);
}

}  // namespace
}  // namespace qh::gen
