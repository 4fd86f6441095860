// Moderation through `quickhands-leaderboard admin`, straight on the store: every
// service on the board takes the change in within a second, also one that was down or
// cut off when it was made; a banned name's adds are refused. And the feed between
// services over PostgreSQL, which must not skip a commit that comes after one with a
// later place in the order of reaching.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <latch>
#include <optional>
#include <pqxx/pqxx>
#include <thread>

#include "lb_support.h"
#include "pg_support.h"

namespace qh::lb::test {
namespace {

using Clock = std::chrono::steady_clock;

// Polls every service until `check` holds for each or the deadline passes.
bool AllWithin(const std::vector<int>& ports, Clock::duration limit,
               const std::function<bool(const std::vector<Row>&)>& check) {
  auto deadline = Clock::now() + limit;
  while (true) {
    bool all = true;
    for (int port : ports) {
      Reply r = Get(port, FetchPath());
      all = all && r.status == 200 && check(Rows(r.body));
    }
    if (all) return true;
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::optional<long long> ScoreOf(const std::vector<Row>& rows, const std::string& name) {
  for (const Row& r : rows)
    if (r.name == name) return r.score;
  return std::nullopt;
}

bool SameBytes(const std::vector<int>& ports) {
  std::string first = Get(ports[0], FetchPath()).body;
  return std::all_of(ports.begin(), ports.end(), [&](int p) { return Get(p, FetchPath()).body == first; });
}

RunResult Admin(std::vector<std::string> args, const std::vector<std::string>& where) {
  args.insert(args.begin(), "admin");
  args.insert(args.end(), where.begin(), where.end());
  return RunToEnd(args);
}

// Three services over one PostgreSQL, each with a board of 40 players.
class Fleet : public ::testing::Test {
 protected:
  void SetUp() override {
    pg_ = PgServer::Start(&why_);
    if (!pg_) GTEST_SKIP() << why_;
    for (auto& s : services_) s.emplace(dirs_[&s - &services_[0]].path(), 0, pg_->address());
    for (int i = 0; i < 40; ++i)
      ASSERT_EQ(Get(services_[i % 3]->port(), AddPath("p" + std::to_string(i), 100 + i)).body, "OK");
    ASSERT_TRUE(AllWithin(ports(), std::chrono::seconds(5), [](const auto& rows) { return rows.size() == 40; }));
  }
  std::vector<int> ports() {
    std::vector<int> p;
    for (auto& s : services_)
      if (s) p.push_back(s->port());
    return p;
  }
  std::vector<std::string> where() const { return {"--store", pg_->address()}; }

  std::string why_;
  std::unique_ptr<PgServer> pg_;
  TempDir dirs_[3];
  std::optional<LiveService> services_[3];
};

TEST_F(Fleet, DeleteAndSetScoreReachEveryServiceWithinASecond) {
  struct Case {
    std::vector<std::string> command;
    std::string name;
    std::optional<long long> after;
  } cases[] = {
      {{"delete", "p7"}, "p7", std::nullopt},
      {{"set-score", "p39", "5"}, "p39", 5},      // a cheater's score brought down
      {{"set-score", "p0", "1000"}, "p0", 1000},
  };
  for (const Case& c : cases) {
    RunResult r = Admin(c.command, where());
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_TRUE(AllWithin(ports(), std::chrono::seconds(1),
                          [&](const auto& rows) { return ScoreOf(rows, c.name) == c.after; }))
        << c.command[0] << " " << c.name;
    EXPECT_TRUE(SameBytes(ports())) << c.command[0] << " " << c.name;
  }
  // A score set lower is raised again only by a higher one.
  ASSERT_EQ(Get(ports()[1], AddPath("p39", 6)).body, "OK");
  EXPECT_TRUE(AllWithin(ports(), std::chrono::seconds(1), [](const auto& rows) { return ScoreOf(rows, "p39") == 6; }));

  RunResult listed = Admin({"list"}, where());
  EXPECT_EQ(listed.exit_code, 0);
  EXPECT_EQ(listed.output.substr(0, 9), "1\tp0\t1000") << listed.output;
  RunResult missing = Admin({"delete", "nobody"}, where());
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_NE(missing.output.find("no entry named nobody"), std::string::npos) << missing.output;
}

TEST_F(Fleet, AServiceThatWasDownOrCutOffServesTheChangeToo) {
  services_[2].reset();
  ASSERT_EQ(Admin({"delete", "p3"}, where()).exit_code, 0);
  services_[2].emplace(dirs_[2].path(), 0, pg_->address());
  EXPECT_TRUE(AllWithin(ports(), std::chrono::seconds(1), [](const auto& rows) { return !ScoreOf(rows, "p3").has_value(); }));

  // Made while the services' links are down, so no notice reaches them: they read the
  // whole board when they are back.
  ASSERT_TRUE(pg_->Restart(&why_)) << why_;
  ASSERT_EQ(Admin({"set-score", "p4", "7"}, where()).exit_code, 0);
  EXPECT_TRUE(AllWithin(ports(), std::chrono::seconds(5), [](const auto& rows) { return ScoreOf(rows, "p4") == 7; }));
  EXPECT_TRUE(SameBytes(ports()));
}

TEST_F(Fleet, ABannedNameIsRefusedByEveryServiceUntilUnbanned) {
  RunResult r = Admin({"ban", "p5"}, where());
  ASSERT_EQ(r.exit_code, 0) << r.output;
  EXPECT_TRUE(AllWithin(ports(), std::chrono::seconds(1), [](const auto& rows) { return !ScoreOf(rows, "p5").has_value(); }));
  for (int port : ports()) {
    Reply add = Get(port, AddPath("p5", 999999));
    EXPECT_EQ(add.status, 403);
    EXPECT_EQ(add.body.substr(0, 6), "ERROR:");
  }
  EXPECT_EQ(Get(ports()[0], AddPath("P5", 1)).body, "OK");  // names are matched exactly
  EXPECT_NE(Admin({"list"}, where()).output.find("banned\tp5\n"), std::string::npos);

  ASSERT_EQ(Admin({"unban", "p5"}, where()).exit_code, 0);
  EXPECT_EQ(Get(ports()[2], AddPath("p5", 3)).body, "OK");
  EXPECT_TRUE(AllWithin(ports(), std::chrono::seconds(1), [](const auto& rows) { return ScoreOf(rows, "p5") == 3; }));
  EXPECT_EQ(Admin({"unban", "p5"}, where()).exit_code, 1);
}

// Services draw their places in the order of reaching before they commit: here one
// service's add waits on a row lock after drawing its place while another's, drawn
// later, commits first. A feed of "what was reached since the last seen" would never
// show the first on the other services.
TEST_F(Fleet, AnAddCommittedAfterALaterReachedOneReachesEveryService) {
  pqxx::connection holder(pg_->address());
  pqxx::work hold(holder);
  hold.exec("SELECT 1 FROM entries WHERE name = 'p1' FOR UPDATE");
  auto slow = std::async(std::launch::async, [&] { return Get(ports()[0], AddPath("p1", 5000)).body; });
  auto waiting = [&] {
    pqxx::connection c(pg_->address());
    pqxx::nontransaction n(c);
    return n.exec("SELECT COUNT(*) FROM pg_locks WHERE NOT granted")[0][0].as<int>() > 0;
  };
  auto deadline = Clock::now() + std::chrono::seconds(10);
  while (!waiting() && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(waiting());
  ASSERT_EQ(Get(ports()[1], AddPath("later", 4000)).body, "OK");
  ASSERT_TRUE(AllWithin(ports(), std::chrono::seconds(1), [](const auto& rows) { return ScoreOf(rows, "later").has_value(); }));
  hold.commit();
  ASSERT_EQ(slow.get(), "OK");
  EXPECT_TRUE(AllWithin(ports(), std::chrono::seconds(1), [](const auto& rows) { return ScoreOf(rows, "p1") == 5000; }));
  EXPECT_TRUE(SameBytes(ports()));
}

// Many clients through three services onto a board of 20: every service ends with the
// same 20, the best of what was acknowledged.
TEST_F(Fleet, CapacityHoldsUnderConcurrentAddsFromThreeServices) {
  services_[0].reset();
  services_[1].reset();
  services_[2].reset();
  for (int i = 0; i < 3; ++i) services_[i].emplace(dirs_[i].path(), 20, pg_->address());
  constexpr int kClients = 24, kEach = 10;
  std::latch go(kClients);
  std::vector<std::vector<std::pair<std::string, int>>> placed(kClients);
  std::atomic<int> other{0};
  std::vector<std::thread> clients;
  const std::vector<int> p = ports();
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      go.arrive_and_wait();
      for (int i = 0; i < kEach; ++i) {
        int score = 1000 + (c * kEach + i) * 7919 % 2400;  // distinct, scattered
        std::string name = "c" + std::to_string(c) + "x" + std::to_string(i);
        Reply r = Get(p[(c + i) % 3], AddPath(name, score));
        if (r.body == "OK") placed[c].push_back({name, score});
        else if (r.status != 409) ++other;
      }
    });
  }
  for (auto& t : clients) t.join();
  EXPECT_EQ(other.load(), 0);
  std::vector<std::pair<int, std::string>> best;
  for (const auto& list : placed)
    for (const auto& [name, score] : list) best.push_back({score, name});
  for (int i = 0; i < 40; ++i) best.push_back({100 + i, "p" + std::to_string(i)});
  std::sort(best.rbegin(), best.rend());
  best.resize(20);
  EXPECT_TRUE(AllWithin(p, std::chrono::seconds(2), [&](const auto& rows) {
    if (rows.size() != 20) return false;
    for (std::size_t i = 0; i < 20; ++i)
      if (rows[i].name != best[i].second || rows[i].score != best[i].first) return false;
    return true;
  }));
  EXPECT_TRUE(SameBytes(p));
}

// The embedded store: the command writes the file beside the running service, which
// notices, and a full board it made room on takes newcomers again at once; changes made
// while it is stopped are there when it starts.
TEST(SqliteModeration, TheRunningServiceTakesItInAndAStartedOneReadsIt) {
  TempDir dir;
  const std::vector<std::string> where{"--data-dir", dir.path().string()};
  RunResult none = Admin({"list"}, where);
  EXPECT_EQ(none.exit_code, 1);  // no board made where there was none
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "leaderboard.sqlite3"));
  {
    LiveService live(dir.path(), 5);
    for (int i = 0; i < 5; ++i) ASSERT_EQ(Get(live.port(), AddPath("s" + std::to_string(i), 10 + i)).body, "OK");
    ASSERT_EQ(Get(live.port(), AddPath("Late", 9)).status, 409);  // full
    ASSERT_EQ(Admin({"delete", "s1"}, where).exit_code, 0);
    ASSERT_EQ(Admin({"set-score", "s2", "99"}, where).exit_code, 0);
    ASSERT_EQ(Admin({"ban", "s3"}, where).exit_code, 0);
    EXPECT_TRUE(AllWithin({live.port()}, std::chrono::seconds(1), [](const auto& rows) {
      return rows == std::vector<Row>{{"s2", 99, 0}, {"s4", 14, 0}, {"s0", 10, 0}};
    }));
    EXPECT_EQ(Get(live.port(), AddPath("s3", 50)).status, 403);
    // Room for two; then the lowest goes for a higher newcomer, as the store ranks them now.
    struct Step {
      const char* name;
      int score;
      int status;
    } steps[] = {{"Late", 9, 200}, {"Later", 2, 200}, {"Low", 1, 409}, {"High", 11, 200}, {"s0", 12, 200},
                 {"Edge", 9, 409}};
    for (const Step& s : steps) EXPECT_EQ(Get(live.port(), AddPath(s.name, s.score)).status, s.status) << s.name;
    EXPECT_EQ(Board(live.port()),
              (std::vector<Row>{{"s2", 99, 0}, {"s4", 14, 0}, {"s0", 12, 0}, {"High", 11, 0}, {"Late", 9, 0}}));
  }
  ASSERT_EQ(Admin({"delete", "s4"}, where).exit_code, 0);
  LiveService again(dir.path());
  EXPECT_EQ(Board(again.port()), (std::vector<Row>{{"s2", 99, 0}, {"s0", 12, 0}, {"High", 11, 0}, {"Late", 9, 0}}));
  EXPECT_EQ(Get(again.port(), AddPath("s3", 50)).status, 403);
}

TEST(AdminCommand, RefusesWhatItCannotDo) {
  TempDir dir;
  const std::string d = dir.path().string();
  struct Case {
    std::vector<std::string> args;
    int exit_code;
  } cases[] = {
      {{"admin"}, 2},
      {{"admin", "purge", "--data-dir", d}, 2},
      {{"admin", "delete", "--data-dir", d}, 2},
      {{"admin", "set-score", "x", "ten", "--data-dir", d}, 2},
      {{"admin", "set-score", "x", "99999999999", "--data-dir", d}, 2},
      {{"admin", "list", "--store", "postgres://qh:secret@127.0.0.1/x"}, 2},
      {{"admin", "list", "--store", "mysql://x"}, 2},
      {{"admin", "--help"}, 0},
  };
  for (const Case& c : cases) {
    RunResult r = RunToEnd(c.args);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.args.back() << ": " << r.output;
    EXPECT_EQ(r.output.find("secret"), std::string::npos);
  }
}

}  // namespace
}  // namespace qh::lb::test
