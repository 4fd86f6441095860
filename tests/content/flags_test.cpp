// Flags and ranking cards: the right countries, the right colours in the right places,
// every flag different from every other.
#include "content/gen/flags.h"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/glm.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/core/log.h"

namespace qh::gen {
namespace {

// Reads one pixel at a place given as fractions of the width and height, so the same spot works at
// any image size. The cast rounds down: 0.5 of 96 is column 48. The min matters at 1.0, where 96
// would be one past the last column and becomes 95. Nothing holds back a negative fraction. Alpha
// is dropped and channels stay in 0 to 255.
glm::vec3 At(const Image& img, float fx, float fy) {
  const int x = std::min(img.width - 1, static_cast<int>(fx * img.width));
  const int y = std::min(img.height - 1, static_cast<int>(fy * img.height));
  const std::uint8_t* p = img.at(x, y);
  return glm::vec3(p[0], p[1], p[2]);
}

// Linear search by exact name. The result is -1 when no country matches, so check it before
// passing it on: MakeFlag takes -1 as bad input and returns a grey flag.
int IndexOf(std::string_view name) {
  for (int i = 0; i < CountryCount(); ++i)
    if (CountryName(i) == name) return i;
  return -1;
}

TEST(Flags, SixtySixNamedCountriesWithUniqueCodes) {
  ASSERT_EQ(CountryCount(), 66);
  std::set<std::string> names, codes;
  for (int i = 0; i < 66; ++i) {
    const std::string name(CountryName(i)), code(CountryCode(i));
    EXPECT_FALSE(name.empty()) << i;
    EXPECT_EQ(code.size(), 2u) << name;
    // The second member of insert's result is false when the value was already in the set, which
    // is how a duplicate shows up.
    EXPECT_TRUE(names.insert(name).second) << name;
    EXPECT_TRUE(codes.insert(code).second) << code;
  }
  for (const char* must : {"China", "United States", "United Kingdom", "Japan", "South Korea", "Germany", "France",
                           "Italy", "Spain", "Brazil", "Canada", "India", "Russia"})
    EXPECT_GE(IndexOf(must), 0) << must;
  // One past the last index gives an empty name.
  EXPECT_EQ(CountryName(66), "");
}

TEST(Flags, EveryFlagIsOpaqueTheAskedSizeAndUnlikeTheOthers) {
  std::vector<Image> flags;
  for (int i = 0; i < 66; ++i) {
    flags.push_back(MakeFlag(i));
    ASSERT_EQ(flags.back().width, 96);
    ASSERT_EQ(flags.back().height, 64);
    // Bytes run red, green, blue, alpha, so starting at 3 and stepping by 4 visits just the alpha
    // values.
    for (size_t k = 3; k < flags.back().rgba.size(); k += 4) ASSERT_EQ(flags.back().rgba[k], 255) << CountryName(i);
  }
  // Mean colour difference per pixel: two flags that a player could confuse come out
  // close; the nearest real pair here (Romania and Chad would be 1) is far above this.
  for (int a = 0; a < 66; ++a)
    for (int b = a + 1; b < 66; ++b) {
      double diff = 0;
      // Both buffers have the same length, as the size asserts above made sure, so one index
      // serves both. The bytes widen to int before the subtraction, so a negative difference
      // survives until abs.
      for (size_t k = 0; k < flags[a].rgba.size(); ++k) diff += std::abs(flags[a].rgba[k] - flags[b].rgba[k]);
      // This divides by every byte, alpha included. Alpha is 255 in both flags and adds nothing,
      // so the limit of 8.0 equals a mean of about 10.7 over the three colour channels.
      diff /= flags[a].rgba.size();
      EXPECT_GT(diff, 8.0) << CountryName(a) << " and " << CountryName(b) << " look alike";
    }
  const Image big = MakeFlag(0, 300, 200);
  EXPECT_EQ(big.width, 300);
  EXPECT_EQ(big.height, 200);
}

// One expected colour: x and y are fractions from the left and the top, as At takes them, and rgb
// is packed as 0xRRGGBB.
struct Spot {
  const char* country;
  float x, y;
  unsigned rgb;
};

// Where each flag's well-known colour must be.
constexpr Spot kSpots[] = {
    {"Japan", 0.5f, 0.5f, 0xBC002D},
    {"Japan", 0.05f, 0.05f, 0xFFFFFF},
    {"France", 0.1f, 0.5f, 0x0055A4},
    {"France", 0.9f, 0.5f, 0xEF4135},
    {"Germany", 0.5f, 0.1f, 0x000000},
    {"Germany", 0.5f, 0.9f, 0xFFCE00},
    {"United States", 0.1818f, 0.239f, 0x3C3B6E},
    {"United States", 0.7f, 0.03f, 0xB22234},
    {"United States", 0.7f, 0.97f, 0xB22234},
    {"United Kingdom", 0.5f, 0.5f, 0xC8102E},
    {"United Kingdom", 0.3f, 0.05f, 0x012169},
    {"China", 0.8f, 0.8f, 0xEE1C25},
    {"China", 0.1667f, 0.25f, 0xFFDE00},
    {"Canada", 0.1f, 0.5f, 0xD52B1E},
    {"Canada", 0.5f, 0.5f, 0xD52B1E},
    {"Canada", 0.5f, 0.1f, 0xFFFFFF},
    {"Switzerland", 0.5f, 0.5f, 0xFFFFFF},
    {"Switzerland", 0.1f, 0.1f, 0xDA291C},
    {"Sweden", 0.375f, 0.5f, 0xFECC00},
    {"Sweden", 0.7f, 0.2f, 0x006AA7},
    {"Brazil", 0.5f, 0.35f, 0x002776},
    {"Brazil", 0.04f, 0.1f, 0x009C3B},
    {"India", 0.5f, 0.1f, 0xFF9933},
    {"India", 0.5f, 0.5f, 0x000080},
    {"South Korea", 0.5f, 0.3f, 0xCD2E3A},
    {"South Korea", 0.5f, 0.7f, 0x0047A0},
    {"Italy", 0.1f, 0.5f, 0x009246},
    {"Russia", 0.5f, 0.5f, 0x0039A6},
    {"Czech Republic", 0.1f, 0.5f, 0x11457E},
    {"Greece", 0.185f, 0.28f, 0xFFFFFF},
    {"Turkey", 0.2f, 0.5f, 0xFFFFFF},
    {"Israel", 0.5f, 0.17f, 0x0038B8},
};

TEST(Flags, KnownColoursSitWhereTheyBelong) {
  for (const Spot& s : kSpots) {
    const int i = IndexOf(s.country);
    ASSERT_GE(i, 0) << s.country;
    const glm::vec3 got = At(MakeFlag(i), s.x, s.y);
    // Unpacks to the 0 to 255 scale that At returns: 0xBC002D becomes 188, 0, 45.
    const glm::vec3 want((s.rgb >> 16) & 0xff, (s.rgb >> 8) & 0xff, s.rgb & 0xff);
    // The limit is a straight-line distance over the three channels: 17 off in each gives about
    // 29.4 and passes, 18 off gives about 31.2 and fails.
    EXPECT_LT(glm::length(got - want), 30.0f) << s.country << " at (" << s.x << ", " << s.y << ")";
  }
}

TEST(Flags, SameEveryTimeAndBadInputGivesAGreyFlagWithALogLine) {
  EXPECT_EQ(MakeFlag(4).rgba, MakeFlag(4).rgba);
  std::vector<std::string> lines;
  const int id = Debug::AddListener([&](std::string_view l) { lines.emplace_back(l); });
  // Three bad calls, one log line each: an index below the range, an index one past it, and a zero
  // size. The last falls back to the default width of 96.
  const Image low = MakeFlag(-1), high = MakeFlag(66, 40, 30), zero = MakeFlag(3, 0, 0);
  // The listener writes into a local vector, so it has to be removed before the test returns.
  Debug::RemoveListener(id);
  EXPECT_EQ(lines.size(), 3u);
  EXPECT_EQ(high.width, 40);
  // The two flags differ in size and are read at different spots, so equal colours mean both bad
  // indices give the same grey.
  EXPECT_EQ(At(low, 0.5f, 0.5f), At(high, 0.1f, 0.9f));
  EXPECT_EQ(zero.width, 96);
}

TEST(RankingBackgrounds, RoundedMetalCardsInGoldSilverBronze) {
  glm::vec3 mean[4];
  for (int place = 1; place <= 4; ++place) {
    const Image card = MakeRankingBackground(place, 400, 80);
    ASSERT_EQ(card.width, 400);
    ASSERT_EQ(card.height, 80);
    EXPECT_EQ(card.at(0, 0)[3], 0) << "rounded corners are transparent";
    EXPECT_EQ(card.at(200, 40)[3], 255);
    // The metal is lighter at the top than below the middle.
    EXPECT_GT(glm::length(At(card, 0.1f, 0.15f)), glm::length(At(card, 0.1f, 0.6f))) << place;
    // Places count from 1 and the array from 0. Each entry is the single pixel at the card's
    // centre; the fourth is stored but not compared below.
    mean[place - 1] = At(card, 0.5f, 0.5f);
  }
  // Red minus blue is 0 for a neutral grey and grows toward yellow and orange, so it parts silver
  // from the other two metals.
  const auto warmth = [](glm::vec3 c) { return c.r - c.b; };
  EXPECT_GT(warmth(mean[0]), 60.0f) << "gold";
  EXPECT_LT(std::abs(warmth(mean[1])), 30.0f) << "silver";
  EXPECT_GT(warmth(mean[2]), 40.0f) << "bronze";
  // Gold and bronze are both warm, so the green channel has to tell them apart.
  EXPECT_GT(mean[0].g, mean[2].g) << "gold is yellower than bronze";
}

}  // namespace
}  // namespace qh::gen
