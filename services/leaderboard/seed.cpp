#include "services/leaderboard/seed.h"

#include <algorithm>
#include <ctime>
#include <random>

#include "services/leaderboard/server.h"

namespace qh::lb {

namespace {

// More names than needed; a seed picks which ones play.
constexpr const char* kChineseNames[] = {
    "李小龙", "王大锤", "张快手", "陈静", "刘一刀", "赵飞燕", "孙悟空", "周星星",
    "吴小明", "郑好运", "钱多多", "黄金手", "林小雨", "何必", "高手", "马上有钱",
    "罗大力", "梁山伯", "宋小宝", "唐不二", "韩梅梅", "冯快跑", "杨过", "朱一龙",
    "许仙", "沈浪", "秦小刀", "曹操", "魏无忌", "苏小妹",
};
constexpr const char* kEnglishNames[] = {
    "Lily", "Max99", "Oliver", "Emma7", "Jack", "Sophia", "Leo2024", "Mia",
    "Noah", "Ava88", "Lucas", "Chloe", "Ethan", "Zoe3", "Ryan", "Grace",
    "Mason", "Ella", "Logan", "Ruby5", "Finn", "Isla", "Owen", "Luna",
    "Kai", "Nora", "Quickhand", "CashGrab", "Dodger", "SlyFox",
};

// Only mt19937's raw output is fixed by the standard; distributions are not, so the
// arithmetic here stays in our hands and a seed means the same on every platform.
std::uint32_t Below(std::mt19937& rng, std::uint32_t n) { return static_cast<std::uint32_t>(rng() % n); }

template <typename T>
void Shuffle(std::vector<T>& v, std::mt19937& rng) {
  for (std::size_t i = v.size(); i > 1; --i) std::swap(v[i - 1], v[Below(rng, static_cast<std::uint32_t>(i))]);
}

}  // namespace

std::vector<Entry> DemoPlayers(std::uint32_t seed, std::int64_t date) {
  std::mt19937 rng(seed);
  std::vector<std::string> chinese(std::begin(kChineseNames), std::end(kChineseNames));
  std::vector<std::string> english(std::begin(kEnglishNames), std::end(kEnglishNames));
  Shuffle(chinese, rng);
  Shuffle(english, rng);

  const int n = kDemoPlayerCount;
  std::vector<std::int32_t> scores, countries;
  for (int i = 0; i < n; ++i) {
    // Even steps from 100 to 5000, each nudged a little so the board looks played.
    int base = 100 + i * (5000 - 100) / (n - 1);
    int jitter = static_cast<int>(Below(rng, 61)) - 30;
    scores.push_back(std::clamp(base + jitter, 100, 5000));
    countries.push_back(i * 65 / (n - 1));
  }
  Shuffle(scores, rng);
  Shuffle(countries, rng);

  std::vector<Entry> players;
  for (int i = 0; i < n; ++i) {
    Entry e;
    e.name = i % 2 == 0 ? chinese[i / 2] : english[i / 2];
    e.score = scores[i];
    e.seconds = countries[i];
    e.date = date;
    players.push_back(std::move(e));
  }
  return players;
}

int SeedDemoPlayers(Service& service, std::uint32_t seed, std::string* error) {
  if (!service.running()) {
    if (error) *error = "service not running";
    return -1;
  }
  std::string why;
  int n = service.board().InsertIfEmpty(DemoPlayers(seed, static_cast<std::int64_t>(std::time(nullptr))), &why);
  if (n < 0) {
    service.Log("seeding failed: " + why);
    if (error) *error = why;
  } else if (n > 0) {
    service.Log("seeded " + std::to_string(n) + " demo players");
  }
  return n;
}

}  // namespace qh::lb
