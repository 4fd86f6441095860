// The service over real HTTP on 127.0.0.1: reply shapes, ranking rules, codes,
// capacity, bad input, durability and many clients at once.

#include <gtest/gtest.h>

#include <algorithm>
#include <httplib.h>
#include <latch>
#include <set>
#include <thread>

#include "lb_support.h"

namespace qh::lb::test {
namespace {

// Gives each test its own service on a fresh temporary folder. The service sits behind a pointer
// so that a test can end it early and open the folder again; port() and the helpers built on it
// need live_ to be set.
class LeaderboardService : public ::testing::Test {
 protected:
  int port() const { return live_->port(); }
  // A failed ASSERT returns from this helper only, so the calling test runs on, already marked as
  // failed. ASSERT needs a void function, which is why FetchBody below uses EXPECT.
  void Add(std::string_view name, long long score, long long seconds = 0) {
    Reply r = Get(port(), AddPath(name, score, seconds));
    ASSERT_EQ(r.status, 200) << r.body;
    ASSERT_EQ(r.body, "OK");
  }
  std::string FetchBody() {
    Reply r = Get(port(), FetchPath());
    EXPECT_EQ(r.status, 200);
    return r.body;
  }

  // Must stay declared before live_: the initialiser of live_ reads the path, and members are
  // destroyed in reverse order, so the service goes before its folder.
  TempDir dir_;
  std::unique_ptr<LiveService> live_ = std::make_unique<LiveService>(dir_.path());
};

TEST_F(LeaderboardService, ReplyShapeForZeroOneAndManyEntries) {
  EXPECT_EQ(FetchBody(), R"({"dreamlo":{"leaderboard":null}})");

  Add("Alice", 120, 7);
  auto one = nlohmann::json::parse(FetchBody());
  const auto& entry = one["dreamlo"]["leaderboard"]["entry"];
  // A single entry comes as a bare object, not as an array of one, so a client has to handle null,
  // object and array. Numbers travel as strings in each of these shapes.
  ASSERT_TRUE(entry.is_object()) << one;
  for (const char* key : {"name", "score", "seconds", "text", "date"}) {
    ASSERT_TRUE(entry.contains(key)) << key;
    EXPECT_TRUE(entry[key].is_string()) << key;
  }
  EXPECT_EQ(entry["name"], "Alice");
  EXPECT_EQ(entry["score"], "120");
  EXPECT_EQ(entry["seconds"], "7");
  EXPECT_EQ(entry["text"], "");
  EXPECT_FALSE(entry["date"].get<std::string>().empty());

  Add("Bob", 300);
  Add("Cleo", -5, 65);
  auto many = nlohmann::json::parse(FetchBody());
  const auto& list = many["dreamlo"]["leaderboard"]["entry"];
  ASSERT_TRUE(list.is_array());
  ASSERT_EQ(list.size(), 3u);
  for (const auto& e : list)
    for (const char* key : {"name", "score", "seconds", "text", "date"}) EXPECT_TRUE(e.at(key).is_string());
  // Added as Alice, Bob, Cleo but listed by falling score; a negative score is ranked like any
  // other.
  EXPECT_EQ(Board(port()), (std::vector<Row>{{"Bob", 300, 0}, {"Alice", 120, 7}, {"Cleo", -5, 65}}));
}

TEST_F(LeaderboardService, SecondsAndTextAreOptional) {
  ASSERT_EQ(Get(port(), "/lb/" + kPriv + "/add/Short/10").body, "OK");
  ASSERT_EQ(Get(port(), "/lb/" + kPriv + "/add/Long/20/3/well%20played").body, "OK");
  auto doc = nlohmann::json::parse(FetchBody());
  const auto& list = doc["dreamlo"]["leaderboard"]["entry"];
  // Long was added second but leads with 20 against 10, so index 0 is the entry with all fields
  // given and index 1 the one that relies on the defaults.
  EXPECT_EQ(list[0]["name"], "Long");
  EXPECT_EQ(list[0]["seconds"], "3");
  EXPECT_EQ(list[0]["text"], "well played");
  EXPECT_EQ(list[1]["seconds"], "0");
  EXPECT_EQ(list[1]["text"], "");
}

TEST_F(LeaderboardService, NameAlreadyOnBoardKeepsHigherScoreAndItsSeconds) {
  Add("Ann", 500, 5);
  Add("Ann", 400, 9);  // lower: ignored, seconds too
  Add("Ann", 500, 9);  // equal: ignored
  // Seconds belong to the score they came with: neither 9 may replace the 5, while the 800 below
  // brings its own 12.
  EXPECT_EQ(Board(port()), (std::vector<Row>{{"Ann", 500, 5}}));
  Add("Ann", 800, 12);
  EXPECT_EQ(Board(port()), (std::vector<Row>{{"Ann", 800, 12}}));
  // Names are exact: another case is another player.
  Add("ann", 1);
  EXPECT_EQ(Board(port()).size(), 2u);
}

TEST_F(LeaderboardService, EqualScoresKeepTheOrderTheyWereReached) {
  Add("Bea", 100);
  Add("Cal", 100);
  Add("Dan", 100);
  Add("Eve", 50);
  Add("Bea", 100);  // re-sending the same score does not make Bea newer
  Add("Eve", 100);  // Eve reaches 100 last
  Add("Top", 101);
  std::vector<std::string> names;
  for (const Row& r : Board(port())) names.push_back(r.name);
  // Top leads with 101. The other four tie at 100 and follow in the order they got there, so Eve,
  // who was on the board earlier with 50, comes after Dan.
  EXPECT_EQ(names, (std::vector<std::string>{"Top", "Bea", "Cal", "Dan", "Eve"}));
}

TEST_F(LeaderboardService, CodesAreCheckedOnEveryReadAndWrite) {
  Add("Keep", 10);
  std::string before = FetchBody();
  std::string near_priv = kPriv;
  // Replaces the last character with one sure to differ, keeping the length, so the case tests the
  // comparison of the code and not a length check.
  near_priv.back() = near_priv.back() == 'a' ? 'b' : 'a';
  struct Case {
    std::string path;
    const char* why;
  } cases[] = {
      {FetchPath(kPriv), "the private code does not read"},
      {FetchPath("b1c2d3e4f5a6b7c8d9e0f1a3"), "wrong public code"},
      {FetchPath(kPub + "0"), "public code with one character more"},
      {AddPath("Mallory", 99, 0, kPub), "the public code does not write"},
      {AddPath("Mallory", 99, 0, near_priv), "private code off by one character"},
      {AddPath("Mallory", 99, 0, kPriv.substr(0, 43)), "private code one character short"},
      {"/lb/" + near_priv + "/add//x", "a bad add with a wrong code is refused for the code first"},
  };
  // All cases must give the same status and text, so a reply does not tell a wrong character from
  // a wrong length or from the other code used in its place.
  for (const auto& c : cases) {
    Reply r = Get(port(), c.path);
    EXPECT_EQ(r.status, 403) << c.why;
    EXPECT_EQ(r.body, "ERROR: wrong code") << c.why;
  }
  // Compares the whole reply, so a refused request that still added Mallory or touched Keep would
  // show here.
  EXPECT_EQ(FetchBody(), before);
}

TEST_F(LeaderboardService, BadInputIsRefusedWithClearTextAndChangesNothing) {
  Add("Alpha", 300);
  Add("Beta", 200);
  std::string before = FetchBody();
  // Ends in a slash, so appending "/10" gives "/add//10", a path whose name segment is empty.
  const std::string add = "/lb/" + kPriv + "/add/";
  // Length limits count decoded bytes: 253 letters and one escaped three-byte character make 256,
  // one too many. The number fields are not decoded, so "%31" is refused although it stands for
  // the digit 1. Range and cap are separate checks with their own texts: 2147483648 does not fit
  // 32 bits, while 100000001 fits but is above the highest score. Segments beyond the text make
  // the path unknown, with 404 instead of 400.
  struct Case {
    std::string path;
    int status;
    std::string body;
  } cases[] = {
      {add + "/10", 400, "ERROR: name empty"},
      {add + std::string(256, 'a') + "/10", 400, "ERROR: name too long (over 255 bytes)"},
      {add + std::string(253, 'x') + "%E6%9D%8E" + "/10", 400, "ERROR: name too long (over 255 bytes)"},
      {add + "%G1/10", 400, "ERROR: bad name encoding"},
      {add + "ab%4/10", 400, "ERROR: bad name encoding"},
      {add + "ab%/10", 400, "ERROR: bad name encoding"},
      {add + "%FF/10", 400, "ERROR: bad name encoding"},
      {add + "%C0%AF/10", 400, "ERROR: bad name encoding"},     // overlong '/'
      {add + "%ED%A0%80/10", 400, "ERROR: bad name encoding"},  // a surrogate
      {add + "%E6%9D/10", 400, "ERROR: bad name encoding"},     // cut short
      {add + "%F4%90%80%80/10", 400, "ERROR: bad name encoding"},  // past U+10FFFF
      {add + "a%0Ab/10", 400, "ERROR: name holds control characters"},
      {add + "Ann%C2%85/10", 400, "ERROR: name holds control characters"},  // a C1 control
      {add + "Al%E2%80%8Bpha/10", 400, "ERROR: name may hold only letters A-Z and a-z, digits 0-9 and CJK "
                                       "ideographs (U+4E00 to U+9FA5)"},
      {add + "Gamma", 400, "ERROR: score missing"},
      {add + "Gamma/", 400, "ERROR: score is not a 32-bit integer"},
      {add + "Gamma/abc", 400, "ERROR: score is not a 32-bit integer"},
      {add + "Gamma/2147483648", 400, "ERROR: score is not a 32-bit integer"},
      {add + "Gamma/100000001", 400, "ERROR: score above the highest allowed, 100000000"},
      {add + "Gamma/-2147483649", 400, "ERROR: score is not a 32-bit integer"},
      {add + "Gamma/1.5", 400, "ERROR: score is not a 32-bit integer"},
      {add + "Gamma/+5", 400, "ERROR: score is not a 32-bit integer"},
      {add + "Gamma/10x", 400, "ERROR: score is not a 32-bit integer"},
      {add + "Gamma/%31", 400, "ERROR: score is not a 32-bit integer"},
      {add + "Gamma/10/x", 400, "ERROR: seconds is not a 32-bit integer"},
      {add + "Gamma/10/4294967296", 400, "ERROR: seconds is not a 32-bit integer"},
      {add + "Gamma/10//t", 400, "ERROR: seconds is not a 32-bit integer"},
      {add + "Gamma/10/1/%ZZ", 400, "ERROR: bad text encoding"},
      {add + "Gamma/10/1/" + std::string(256, 't'), 400, "ERROR: text too long (over 255 bytes)"},
      {"/", 404, "ERROR: unknown path"},
      {"/lb", 404, "ERROR: unknown path"},
      {"/lb/" + kPub, 404, "ERROR: unknown path"},
      {"/lb/" + kPub + "/xml", 404, "ERROR: unknown path"},
      {"/lb/" + kPub + "/json/", 404, "ERROR: unknown path"},
      {"/lb/" + kPub + "/json/0/10", 404, "ERROR: unknown path"},
      {"/lb//json", 404, "ERROR: unknown path"},
      {"/lb/" + kPriv + "/delete/Alpha", 404, "ERROR: unknown path"},
      {"/lb/" + kPriv + "/clear", 404, "ERROR: unknown path"},
      {add, 400, "ERROR: name empty"},
      {add + "Gamma/10/1/t/extra", 404, "ERROR: unknown path"},
  };
  for (const auto& c : cases) {
    Reply r = Get(port(), c.path);
    EXPECT_EQ(r.status, c.status) << c.path;
    EXPECT_EQ(r.body, c.body) << c.path;
  }
  // One comparison after the loop covers the whole table: had a single case changed the board, the
  // bodies would differ.
  EXPECT_EQ(FetchBody(), before);

  httplib::Client cli("127.0.0.1", port());
  // The path is one that a GET would accept, so the method alone must cause the 405. The result is
  // tested before use because it holds no response when the request itself fails.
  auto post = cli.Post(AddPath("Gamma", 10).c_str(), "", "text/plain");
  ASSERT_TRUE(post);
  EXPECT_EQ(post->status, 405);
  EXPECT_EQ(FetchBody(), before);
}

TEST_F(LeaderboardService, LimitsThemselvesAreAccepted) {
  // Each value sits exactly on its limit: 255 name bytes, the highest score allowed and the lowest
  // 32-bit seconds. The next add takes the lowest 32-bit score and the highest seconds, so only
  // the score has a cap below the 32-bit range.
  Add(std::string(255, 'n'), 100000000, -2147483648LL);
  Add("Low", -2147483648LL, 2147483647);
  std::string cjk255;
  // The character takes three bytes in UTF-8, so 85 of them fill the limit exactly.
  for (int i = 0; i < 85; ++i) cjk255 += "龙";  // 255 bytes, 765 characters escaped
  Add(cjk255, 0);
  auto rows = Board(port());
  // Scores 100000000, 0 and -2147483648 fix the order, which puts the long CJK name in the middle.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1].name, cjk255);
  EXPECT_EQ(rows[0], (Row{std::string(255, 'n'), 100000000, -2147483648LL}));
  EXPECT_EQ(rows[2], (Row{"Low", -2147483648LL, 2147483647}));
}

// Under the wider name rule, for other clients of the protocol.
TEST(LeaderboardNames, NamesAreDataWhateverTheyHold) {
  TempDir dir;
  // The default rule, as the refusal text in the test above shows, admits only ASCII letters,
  // digits and a CJK range, so most of the names below would be turned away without this.
  LiveService live(dir.path(), [](ServiceConfig& c) { c.add_rules.names = NameRule::Any; });
  const int port = live.port();
  const std::vector<std::string> names = {
      "李小龙", "张三abc", "王", "鿥一", "😀", "x');DROP_TABLE_entries;--", "../../escape", "a/b", "100%", "+plus+",
      "❤️",
  };
  // Falling scores, 1000 down to 990 for the eleven names, make the board order equal the list
  // order, so the two vectors can be compared directly.
  long long score = 1000;
  for (const auto& n : names) ASSERT_EQ(Get(port, AddPath(n, score--)).body, "OK") << n;
  // Lower-case escapes and a literal '+' are read as they are.
  ASSERT_EQ(Get(port, "/lb/" + kPriv + "/add/%e9%99%88/1").body, "OK");
  // The plus sign must not turn into a space as it would in form encoding. This entry ties at 1
  // with the one before it, and the earlier one ranks first, which fixes the order of the last two
  // in want.
  ASSERT_EQ(Get(port, "/lb/" + kPriv + "/add/a+b/1").body, "OK");

  std::vector<std::string> got;
  for (const Row& r : Board(port)) got.push_back(r.name);
  std::vector<std::string> want = names;
  want.push_back("陈");
  want.push_back("a+b");
  EXPECT_EQ(got, want);

  // Names such as "a/b" must stay data and not become paths: whatever lies in the data folder has
  // to be one of the store's own files.
  std::set<std::string> files;
  for (const auto& f : std::filesystem::directory_iterator(dir.path())) files.insert(f.path().filename().string());
  for (const auto& f : files) EXPECT_TRUE(f.starts_with("leaderboard.")) << f;
}

TEST(LeaderboardCapacity, FullBoardRefusesScoresThatWouldNotPlace) {
  TempDir dir;
  // A capacity of 3 is filled exactly by the adds that follow, so D meets a full board.
  LiveService live(dir.path(), 3);
  int port = live.port();
  for (auto [name, score] : {std::pair{"A", 100}, {"B", 200}, {"C", 300}})
    ASSERT_EQ(Get(port, AddPath(name, score)).body, "OK");
  const std::string full = "ERROR: board full and the score is too low to be placed";
  // The lowest entry is A with 100. A score of 50 is below it and 100 only ties with it, so
  // neither gains a place and the board has to stay as it was.
  for (int score : {50, 100}) {  // an equal score was reached later, so it ranks below
    Reply r = Get(port, AddPath("D", score));
    EXPECT_EQ(r.status, 409);
    EXPECT_EQ(r.body, full);
  }
  EXPECT_EQ(Board(port), (std::vector<Row>{{"C", 300, 0}, {"B", 200, 0}, {"A", 100, 0}}));

  ASSERT_EQ(Get(port, AddPath("D", 150)).body, "OK");  // pushes A out
  EXPECT_EQ(Board(port), (std::vector<Row>{{"C", 300, 0}, {"B", 200, 0}, {"D", 150, 0}}));
  // A name on the board is never refused for being full.
  EXPECT_EQ(Get(port, AddPath("D", 10)).body, "OK");
  EXPECT_EQ(Get(port, AddPath("B", 400)).body, "OK");
  // D's 10 was answered "OK" yet D keeps 150, so "OK" does not mean that the board changed. B
  // rises from 200 to 400 and passes C.
  EXPECT_EQ(Board(port), (std::vector<Row>{{"B", 400, 0}, {"C", 300, 0}, {"D", 150, 0}}));
}

TEST(LeaderboardCapacity, SmallerCapacityAtStartKeepsTheBest) {
  TempDir dir;
  {
    // The block ends this service before the next one opens the folder, since a folder still in
    // use is refused.
    LiveService live(dir.path());
    for (int i = 1; i <= 5; ++i) ASSERT_EQ(Get(live.port(), AddPath("P" + std::to_string(i), i * 10)).body, "OK");
  }
  LiveService live(dir.path(), 2);
  // Five scores from 10 to 50 were stored; opening with room for two must keep the highest, 50 and
  // 40, and not the first two added.
  EXPECT_EQ(Board(live.port()), (std::vector<Row>{{"P5", 50, 0}, {"P4", 40, 0}}));
}

TEST_F(LeaderboardService, BoardSurvivesRestartOnTheSameFolder) {
  Add("First", 100, 3);
  Add("张伟", 250, 44);
  std::string before = FetchBody();
  live_->Restart();
  // Equal bodies mean that the dates and the order came back too, not just names and scores.
  EXPECT_EQ(FetchBody(), before);
  // The order of reaching goes on across the restart.
  Add("Later", 100);
  Add("First", 90);
  // First ignores the 90 and keeps 100 with its 3 seconds. Later ties with it but got there after
  // the restart, so it must rank below; that fails if the order of reaching starts over.
  EXPECT_EQ(Board(port()), (std::vector<Row>{{"张伟", 250, 44}, {"First", 100, 3}, {"Later", 100, 0}}));

  // Ends the running service so that another can take the folder. From here on live_ is null, so
  // the fixture's helpers must not be called.
  live_.reset();
  LiveService again(dir_.path());
  EXPECT_EQ(Board(again.port()).size(), 3u);
}

TEST_F(LeaderboardService, SecondServiceOnTheSameFolderIsRefused) {
  ServiceConfig config;
  config.data_dir = dir_.path();
  config.log = [](std::string_view) {};
  Service second(config);
  std::string error;
  // The refusal has to come from Start as false with a text, while the first service goes on
  // working, which the add at the end shows.
  EXPECT_FALSE(second.Start(&error));
  EXPECT_NE(error.find("in use"), std::string::npos) << error;
  Add("StillFine", 1);
}

TEST(LeaderboardLifecycle, StartAndStopRightAwayNeverHang) {
  TempDir dir;
  ServiceConfig config;
  config.data_dir = dir.path();
  config.threads = 2;
  config.log = [](std::string_view) {};
  Service service(config);
  std::string error;
  // Repeats without any request in between, so Stop meets a service that has only just started.
  // Each round also shows that one object can be started again and that port() returns to 0 once
  // stopped.
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(service.Start(&error)) << error;
    EXPECT_GT(service.port(), 0);
    service.Stop();
    EXPECT_EQ(service.port(), 0);
  }
  ASSERT_TRUE(service.Start(&error)) << error;
  // A second Start must fail without disturbing the running service: the add after it still gets
  // its "OK".
  EXPECT_FALSE(service.Start(&error));
  EXPECT_EQ(error, "service already running");
  EXPECT_EQ(Get(service.port(), AddPath("Once", 1)).body, "OK");
  service.Stop();
  // Stop on a service that is already stopped must simply return.
  service.Stop();
}

TEST_F(LeaderboardService, FiftyClientsAddingAtOnceLoseNothing) {
  constexpr int kClients = 50, kEach = 20;
  // Holds every client until all fifty threads exist, so that their requests overlap instead of
  // running one thread after another.
  std::latch go(kClients);
  // The threads only count failures; the check is made once, on the main thread, after the join.
  std::atomic<int> failures{0};
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      go.arrive_and_wait();
      for (int i = 0; i < kEach; ++i) {
        std::string name = "c" + std::to_string(c) + "n" + std::to_string(i);
        if (Get(port(), AddPath(name, c * 1000 + i, c % 66)).body != "OK") ++failures;
        // Everyone also raises one shared name: the writes must not interleave badly.
        if (Get(port(), AddPath("Shared", c * kEach + i)).body != "OK") ++failures;
        if (i % 5 == 0 && Get(port(), FetchPath()).status != 200) ++failures;
      }
    });
  }
  for (auto& t : clients) t.join();
  EXPECT_EQ(failures.load(), 0);

  auto rows = Board(port());
  // 50 clients with 20 names each give 1000 rows, and the shared name adds one: 1001.
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(kClients * kEach + 1));
  std::set<std::string> seen;
  for (const Row& r : rows) {
    seen.insert(r.name);
    if (r.name == "Shared") {
      // Shared is sent c * 20 + i, which covers 0 to 999 once each; the highest, 49 * 20 + 19 =
      // 999, must win whatever order the adds arrive in.
      EXPECT_EQ(r.score, kClients * kEach - 1);
    } else {
      // Recovers the numbers from the name: for "c12n7", stoi reads 12 and stops at the n, and the
      // part after the n gives 7. The row must then hold score 12007 and 12 seconds, so a value
      // stored under another client's name is caught.
      int c = std::stoi(r.name.substr(1));
      int i = std::stoi(r.name.substr(r.name.find('n') + 1));
      EXPECT_EQ(r.score, c * 1000 + i) << r.name;
      EXPECT_EQ(r.seconds, c % 66) << r.name;
    }
  }
  // The set drops repeats, so equal sizes mean that no name is listed twice.
  EXPECT_EQ(seen.size(), rows.size());
  EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.score > b.score; }));
}

}  // namespace
}  // namespace qh::lb::test
