// The made-up players a new board starts with.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "lb_support.h"
#include "services/leaderboard/seed.h"

namespace qh::lb::test {
namespace {

// Code points of well-formed UTF-8 (the names are ours, so no checks here).
std::vector<char32_t> CodePoints(const std::string& s) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    // The lead byte gives the sequence length, and 0x7F >> len masks off its length bits. For E6
    // 9D 8E the length is 3 and the mask 0x0F: 0x6, then 0x19D, then 0x674E.
    int len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t cp = len == 1 ? b : b & (0x7F >> len);
    for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(cp);
    i += len;
  }
  return out;
}

bool IsCjk(char32_t c) { return c >= 0x4E00 && c <= 0x9FA5; }
bool IsAsciiAlnum(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

TEST(DemoPlayers, FollowTheGameNameRuleAndSpreadScoresAndCountries) {
  auto players = DemoPlayers(1, 0);
  ASSERT_EQ(players.size(), 40u);
  std::set<std::string> names;
  std::set<int> countries;
  int chinese = 0, english = 0, low = 0, high = 0;
  for (const Entry& p : players) {
    names.insert(p.name);
    auto cps = CodePoints(p.name);
    // all_of is true for an empty range, so an empty name would count as both Chinese and English
    // below.
    ASSERT_FALSE(cps.empty());
    for (char32_t c : cps) EXPECT_TRUE(IsCjk(c) || IsAsciiAlnum(c)) << p.name;
    if (std::all_of(cps.begin(), cps.end(), IsCjk)) ++chinese;
    if (std::all_of(cps.begin(), cps.end(), IsAsciiAlnum)) ++english;
    EXPECT_GE(p.score, 100);
    EXPECT_LE(p.score, 5000);
    low += p.score < 1000;
    high += p.score > 4000;
    EXPECT_GE(p.seconds, 0);
    EXPECT_LE(p.seconds, 65);
    countries.insert(p.seconds);
  }
  EXPECT_EQ(names.size(), 40u);
  // 20 and 20 make up all 40, so no name mixes the two scripts.
  EXPECT_EQ(chinese, 20);
  EXPECT_EQ(english, 20);
  EXPECT_GE(low, 5);
  EXPECT_GE(high, 5);
  // The set is ordered, so its first and last elements are the smallest and largest seconds: both
  // ends of the range must occur.
  EXPECT_EQ(*countries.begin(), 0);
  EXPECT_EQ(*countries.rbegin(), 65);
  EXPECT_GE(countries.size(), 30u);
}

TEST(DemoPlayers, SameSeedSamePlayers) {
  auto a = DemoPlayers(7, 0), b = DemoPlayers(7, 0), c = DemoPlayers(8, 0);
  // Reduces each player to name, score and seconds, so these three alone decide whether two lists
  // are the same.
  auto key = [](const std::vector<Entry>& v) {
    std::vector<std::tuple<std::string, int, int>> k;
    for (const Entry& e : v) k.emplace_back(e.name, e.score, e.seconds);
    return k;
  };
  EXPECT_EQ(key(a), key(b));
  EXPECT_NE(key(a), key(c));
}

TEST(DemoPlayers, SeedOnlyAnEmptyBoard) {
  TempDir dir;
  {
    LiveService live(dir.path());
    EXPECT_EQ(SeedDemoPlayers(live.service()), 40);
    auto rows = Board(live.port());
    ASSERT_EQ(rows.size(), 40u);
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.score > b.score; }));
    // The board now holds the first 40, so a second call must add nothing and return 0.
    EXPECT_EQ(SeedDemoPlayers(live.service()), 0);
    EXPECT_EQ(Board(live.port()).size(), 40u);
  }
  TempDir other;
  LiveService live(other.path());
  ASSERT_EQ(Get(live.port(), AddPath("RealPlayer", 10)).body, "OK");
  // One real entry is enough to keep the made-up players out.
  EXPECT_EQ(SeedDemoPlayers(live.service()), 0);
  EXPECT_EQ(Board(live.port()), (std::vector<Row>{{"RealPlayer", 10, 0}}));

  // This service is never started, so seeding must report -1 with an error text, distinct from the
  // 0 for a board that already has entries.
  Service stopped(ServiceConfig{});
  std::string error;
  EXPECT_EQ(SeedDemoPlayers(stopped, 1, &error), -1);
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace qh::lb::test
