// The week boards, the country filter and a name's place, over real HTTP and both
// stores, with a clock the test turns; and one board served alike by two services
// over one PostgreSQL.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "lb_support.h"
#include "pg_support.h"

namespace qh::lb::test {
namespace {

constexpr std::int64_t kMonday = 1799020800;  // 2027-01-04 00:00:00 UTC, a Monday
constexpr std::int64_t kWeek = 7 * 24 * 3600;
const std::string kEmpty = R"({"dreamlo":{"leaderboard":null}})";

std::string FetchOf(const std::string& query) { return FetchPath() + (query.empty() ? "" : "?" + query); }
std::vector<Row> BoardOf(int port, const std::string& query) {
  Reply r = Get(port, FetchOf(query));
  EXPECT_EQ(r.status, 200) << query << ": " << r.body;
  return Rows(r.body);
}
Reply Place(int port, const std::string& name, const std::string& query = "") {
  return Get(port, "/lb/" + kPub + "/rank/" + Escape(name) + (query.empty() ? "" : "?" + query));
}

struct Ranked {
  std::string name;
  long long rank;
  bool operator==(const Ranked&) const = default;
};
void PrintTo(const Ranked& r, std::ostream* os) { *os << r.name << "#" << r.rank; }
std::vector<Ranked> RanksIn(const std::string& body) {
  std::vector<Ranked> out;
  auto entry = nlohmann::json::parse(body)["dreamlo"]["leaderboard"]["entry"];
  if (entry.is_object()) entry = nlohmann::json::array({entry});
  for (const auto& e : entry) out.push_back({e.at("name"), std::stoll(e.at("rank").get<std::string>())});
  return out;
}

enum class Kind { Sqlite, Postgres };
std::string Name(const ::testing::TestParamInfo<Kind>& info) {
  return info.param == Kind::Sqlite ? "Sqlite" : "Postgres";
}

class Spans : public ::testing::TestWithParam<Kind> {
 protected:
  void SetUp() override {
    if (GetParam() == Kind::Postgres) {
      std::string why;
      pg_ = PgServer::Start(&why);
      if (!pg_) GTEST_SKIP() << why;
    }
    live_ = std::make_unique<LiveService>(dir_.path(), [this](ServiceConfig& c) {
      c.capacity = capacity_;
      c.store = pg_ ? pg_->address() : "";
      c.clock = [this] { return now_.load(); };
    });
  }
  int port() const { return live_->port(); }
  void Add(std::string_view name, long long score, long long country = 0) {
    Reply r = Get(port(), AddPath(name, score, country));
    ASSERT_EQ(r.body, "OK") << name;
  }

  std::atomic<std::int64_t> now_{kMonday + 3600};
  int capacity_ = 0;
  TempDir dir_;
  std::unique_ptr<PgServer> pg_;
  std::unique_ptr<LiveService> live_;
};

INSTANTIATE_TEST_SUITE_P(Stores, Spans, ::testing::Values(Kind::Sqlite, Kind::Postgres), Name);

TEST_P(Spans, TheWeekTurnsOnMondayAndTheLastOneStaysReadable) {
  Add("Ann", 100, 7);
  Add("Bob", 200, 3);
  now_ = kMonday + kWeek - 1;  // the last second of the week still counts to it
  Add("Cid", 150, 7);
  EXPECT_EQ(BoardOf(port(), "span=week"), (std::vector<Row>{{"Bob", 200, 3}, {"Cid", 150, 7}, {"Ann", 100, 7}}));
  EXPECT_EQ(Get(port(), FetchOf("span=lastweek")).body, kEmpty);

  now_ = kMonday + kWeek;  // the turn: the week's board starts empty
  EXPECT_EQ(Get(port(), FetchOf("span=week")).body, kEmpty);
  EXPECT_EQ(BoardOf(port(), "span=lastweek"), (std::vector<Row>{{"Bob", 200, 3}, {"Cid", 150, 7}, {"Ann", 100, 7}}));

  // Below the all-time best, still a best of this week.
  Add("Ann", 60, 7);
  Add("Ann", 40, 7);
  EXPECT_EQ(BoardOf(port(), "span=week"), (std::vector<Row>{{"Ann", 60, 7}}));
  EXPECT_EQ(BoardOf(port(), ""), (std::vector<Row>{{"Bob", 200, 3}, {"Cid", 150, 7}, {"Ann", 100, 7}}));
  EXPECT_EQ(BoardOf(port(), "span=alltime"), BoardOf(port(), ""));

  // The store holds the weeks: a restarted service serves the same.
  live_->Restart();
  EXPECT_EQ(BoardOf(port(), "span=week"), (std::vector<Row>{{"Ann", 60, 7}}));
  EXPECT_EQ(BoardOf(port(), "span=lastweek").size(), 3u);

  // Two turns on, with no add in between, both are empty.
  now_ = kMonday + 3 * kWeek;
  EXPECT_EQ(Get(port(), FetchOf("span=week")).body, kEmpty);
  EXPECT_EQ(Get(port(), FetchOf("span=lastweek")).body, kEmpty);
  live_->Restart();
  EXPECT_EQ(Get(port(), FetchOf("span=lastweek")).body, kEmpty);
  EXPECT_EQ(BoardOf(port(), "").size(), 3u);
}

TEST_P(Spans, CountryFilterHoldsOnEveryBoardAndFollowsACountryChange) {
  Add("Ann", 100, 7);
  Add("Bob", 200, 3);
  Add("Cid", 150, 7);
  Add("Dee", 90, 65);
  for (const char* span : {"", "span=week&", "span=alltime&"}) {
    EXPECT_EQ(BoardOf(port(), std::string(span) + "country=7"), (std::vector<Row>{{"Cid", 150, 7}, {"Ann", 100, 7}}))
        << span;
    EXPECT_EQ(BoardOf(port(), std::string(span) + "country=65"), (std::vector<Row>{{"Dee", 90, 65}})) << span;
    EXPECT_EQ(Get(port(), FetchOf(std::string(span) + "country=12")).body, kEmpty) << span;
  }
  // A country's first entry shows at once, though its empty board was fetched before.
  Add("Eli", 10, 12);
  EXPECT_EQ(BoardOf(port(), "country=12"), (std::vector<Row>{{"Eli", 10, 12}}));
  EXPECT_EQ(BoardOf(port(), "span=week&country=12"), (std::vector<Row>{{"Eli", 10, 12}}));

  // Order of the members and unknown ones do not matter.
  EXPECT_EQ(BoardOf(port(), "v=3&country=7&span=week").size(), 2u);

  // A higher score under another flag moves the name to that country's board.
  Add("Ann", 300, 3);
  EXPECT_EQ(BoardOf(port(), "country=7"), (std::vector<Row>{{"Cid", 150, 7}}));
  EXPECT_EQ(BoardOf(port(), "country=3"), (std::vector<Row>{{"Ann", 300, 3}, {"Bob", 200, 3}}));
  EXPECT_EQ(BoardOf(port(), "span=week&country=3"), BoardOf(port(), "country=3"));

  now_ = now_ + kWeek;
  EXPECT_EQ(Get(port(), FetchOf("span=week&country=3")).body, kEmpty);
  EXPECT_EQ(BoardOf(port(), "span=lastweek&country=3").size(), 2u);

  struct Bad {
    const char* query;
    const char* reply;
  };
  for (const Bad& bad : {Bad{"span=month", "ERROR: span must be alltime, week or lastweek"},
                         Bad{"span=", "ERROR: span must be alltime, week or lastweek"},
                         Bad{"country=seven", "ERROR: country is not a 32-bit integer"},
                         Bad{"country=", "ERROR: country is not a 32-bit integer"},
                         Bad{"country=99999999999", "ERROR: country is not a 32-bit integer"}}) {
    Reply fetch = Get(port(), FetchOf(bad.query));
    EXPECT_EQ(fetch.status, 400) << bad.query;
    EXPECT_EQ(fetch.body, bad.reply) << bad.query;
    EXPECT_EQ(Place(port(), "Ann", bad.query).status, 400) << bad.query;
  }
}

TEST_P(Spans, APlaceIsTheRankWithFiveAboveAndFiveBelow) {
  // P01 900, P02 890, ... P20 710; Tie reaches 850 after P06 did.
  for (int i = 1; i <= 20; ++i) Add("P" + std::string(i < 10 ? "0" : "") + std::to_string(i), 910 - 10 * i, i % 2);
  Add("Tie", 850, 1);

  struct Case {
    const char* name;
    long long rank;
    const char* first;  // of the reply's window
    const char* last;
    std::size_t size;
  };
  for (const Case& c : {Case{"P01", 1, "P01", "P06", 6}, Case{"P04", 4, "P01", "P08", 9},
                        Case{"Tie", 7, "P02", "P11", 11}, Case{"P07", 8, "P03", "P12", 11},
                        Case{"P20", 21, "P15", "P20", 6}}) {
    Reply r = Place(port(), c.name);
    ASSERT_EQ(r.status, 200) << c.name << ": " << r.body;
    auto ranks = RanksIn(r.body);
    ASSERT_EQ(ranks.size(), c.size) << c.name;
    EXPECT_EQ(ranks.front().name, c.first) << c.name;
    EXPECT_EQ(ranks.back().name, c.last) << c.name;
    for (std::size_t i = 1; i < ranks.size(); ++i) EXPECT_EQ(ranks[i].rank, ranks[i - 1].rank + 1) << c.name;
    EXPECT_NE(std::find(ranks.begin(), ranks.end(), Ranked{c.name, c.rank}), ranks.end()) << c.name;
    // The same shape as a fetch, so the game's reader takes it.
    EXPECT_EQ(Rows(r.body).size(), c.size);
  }

  // On a country's board and on the week's, the rank counts that board only.
  EXPECT_EQ(RanksIn(Place(port(), "Tie", "country=1").body)[3], (Ranked{"Tie", 4}));
  EXPECT_EQ(RanksIn(Place(port(), "P02", "span=week&country=0").body)[0], (Ranked{"P02", 1}));

  // A board of one: the entry alone, as an object.
  Add("Solo", 5, 40);
  Reply solo = Place(port(), "Solo", "country=40");
  EXPECT_TRUE(nlohmann::json::parse(solo.body)["dreamlo"]["leaderboard"]["entry"].is_object());
  EXPECT_EQ(RanksIn(solo.body), (std::vector<Ranked>{{"Solo", 1}}));

  // Not on that board: 404 with an ERROR: line.
  for (auto [name, query] : {std::pair{"Nobody", ""}, {"p01", ""}, {"P02", "country=1"}, {"P01", "span=lastweek"},
                             {"P01", "country=12"}}) {
    Reply r = Place(port(), name, query);
    EXPECT_EQ(r.status, 404) << name << " " << query;
    EXPECT_EQ(r.body, "ERROR: name not on this board") << name << " " << query;
  }
  EXPECT_EQ(Get(port(), "/lb/" + kPriv + "/rank/P01").status, 403);
  EXPECT_EQ(Get(port(), "/lb/" + kPub + "/rank/%ZZ").status, 400);
  EXPECT_EQ(Get(port(), "/lb/" + kPub + "/rank/").status, 400);

  // Names outside ASCII find their place too.
  Add("李小龙", 895, 3);
  EXPECT_EQ(RanksIn(Place(port(), "李小龙").body)[1], (Ranked{"李小龙", 2}));
}

class FullSpans : public Spans {
 protected:
  void SetUp() override {
    capacity_ = 3;
    Spans::SetUp();
  }
};
INSTANTIATE_TEST_SUITE_P(Stores, FullSpans, ::testing::Values(Kind::Sqlite, Kind::Postgres), Name);

TEST_P(FullSpans, AFullAllTimeBoardStillLetsANewcomerOntoTheWeek) {
  now_ = kMonday - 3600;  // last week: the all-time board fills up
  Add("Ann", 300);
  Add("Bob", 200);
  Add("Cid", 100);
  now_ = kMonday + 3600;
  // Under the all-time board's lowest, but the week's board has room.
  Add("Dee", 50, 4);
  EXPECT_EQ(BoardOf(port(), "span=week"), (std::vector<Row>{{"Dee", 50, 4}}));
  EXPECT_EQ(BoardOf(port(), "").size(), 3u);
  Add("Eve", 60);
  Add("Fay", 70);
  // The week's board is full too: a newcomer must beat its lowest, and pushes it out.
  Reply refused = Get(port(), AddPath("Gus", 40));
  EXPECT_EQ(refused.status, 409) << refused.body;
  Add("Hal", 55, 4);
  EXPECT_EQ(BoardOf(port(), "span=week"), (std::vector<Row>{{"Fay", 70, 0}, {"Eve", 60, 0}, {"Hal", 55, 4}}));
  EXPECT_EQ(BoardOf(port(), "span=week&country=4"), (std::vector<Row>{{"Hal", 55, 4}}));
  live_->Restart();
  EXPECT_EQ(BoardOf(port(), "span=week").size(), 3u);
  EXPECT_EQ(BoardOf(port(), "span=lastweek").size(), 3u);
}

// Polls until the view on `port` reads as `want`; the deadline is a hang guard.
bool ReadsWithin(int port, const std::string& query, const std::vector<Row>& want) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    Reply r = Get(port, FetchOf(query));
    if (r.status == 200 && Rows(r.body) == want) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

TEST(SharedSpans, TwoServicesOverOnePostgresServeTheSameWeeksCountriesAndPlaces) {
  QH_START_PG(pg);
  std::atomic<std::int64_t> now{kMonday - 60};
  auto clock = [&now] { return now.load(); };
  TempDir dir_a, dir_b;
  auto shared = [&](ServiceConfig& c) {
    c.capacity = 0;
    c.store = pg->address();
    c.clock = clock;
  };
  LiveService a(dir_a.path(), shared);
  LiveService b(dir_b.path(), shared);

  ASSERT_EQ(Get(a.port(), AddPath("Old", 500, 2)).body, "OK");
  now = kMonday + 60;
  ASSERT_EQ(Get(a.port(), AddPath("Ann", 100, 7)).body, "OK");
  ASSERT_EQ(Get(b.port(), AddPath("Bob", 200, 7)).body, "OK");
  ASSERT_EQ(Get(b.port(), AddPath("Old", 80, 2)).body, "OK");  // only this week's best
  const std::vector<Row> week{{"Bob", 200, 7}, {"Ann", 100, 7}, {"Old", 80, 2}};
  for (int port : {a.port(), b.port()}) {
    EXPECT_TRUE(ReadsWithin(port, "span=week", week)) << port;
    EXPECT_TRUE(ReadsWithin(port, "span=lastweek", {{"Old", 500, 2}})) << port;
    EXPECT_TRUE(ReadsWithin(port, "span=week&country=7", {{"Bob", 200, 7}, {"Ann", 100, 7}})) << port;
    EXPECT_TRUE(ReadsWithin(port, "", {{"Old", 500, 2}, {"Bob", 200, 7}, {"Ann", 100, 7}})) << port;
  }
  for (auto [name, query] : {std::pair{"Ann", "span=week"}, {"Old", "span=week"}, {"Ann", "country=7"}, {"Old", ""}})
    EXPECT_EQ(Place(a.port(), name, query).body, Place(b.port(), name, query).body) << name << " " << query;
  EXPECT_EQ(RanksIn(Place(b.port(), "Old", "span=week").body).back(), (Ranked{"Old", 3}));
}

}  // namespace
}  // namespace qh::lb::test
