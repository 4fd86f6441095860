// The service under many clients, over both stores: adds and fetches interleaved,
// one board served by two services over one PostgreSQL, and restarts of either store
// losing nothing that was acknowledged.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <latch>
#include <set>
#include <thread>

#include "lb_support.h"
#include "pg_support.h"

namespace qh::lb::test {
namespace {

bool IsValidBoard(const std::vector<Row>& rows) {
  std::set<std::string> names;
  for (const Row& r : rows)
    if (!names.insert(r.name).second) return false;
  return std::is_sorted(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.score > b.score; });
}

bool Holds(const std::vector<Row>& rows, const std::string& name, long long score) {
  return std::any_of(rows.begin(), rows.end(), [&](const Row& r) { return r.name == name && r.score >= score; });
}

// Polls until the service shows the entry; the deadline is a hang guard, not a figure.
bool ShowsWithin(int port, const std::string& name, long long score, int seconds = 10) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    Reply r = Get(port, FetchPath());
    if (r.status == 200 && Holds(Rows(r.body), name, score)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

enum class Kind { Sqlite, Postgres };
const char* KindName(Kind k) { return k == Kind::Sqlite ? "Sqlite" : "Postgres"; }
void PrintTo(Kind k, std::ostream* os) { *os << KindName(k); }
std::string Name(const ::testing::TestParamInfo<Kind>& info) { return KindName(info.param); }

class BothStores : public ::testing::TestWithParam<Kind> {
 protected:
  // The store address for the service: empty for the SQLite file.
  std::string StoreOrSkip() {
    if (GetParam() == Kind::Sqlite) return "";
    std::string why;
    pg_ = PgServer::Start(&why);
    if (!pg_) skip_why_ = why;
    return pg_ ? pg_->address() : "";
  }
  std::unique_ptr<PgServer> pg_;
  std::string skip_why_;
  TempDir dir_;
};

TEST_P(BothStores, FiftyClientsInterleavingAddsAndFetchesSeeTheirOwnAddsAndLoseNothing) {
  std::string store = StoreOrSkip();
  if (!skip_why_.empty()) GTEST_SKIP() << skip_why_;
  LiveService live(dir_.path(), 0, store);
  constexpr int kClients = 50, kEach = 6;
  std::latch go(kClients);
  std::atomic<int> failures{0};
  std::vector<std::string> problems(kClients);
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      go.arrive_and_wait();
      for (int i = 0; i < kEach; ++i) {
        std::string name = "c" + std::to_string(c) + "n" + std::to_string(i);
        if (Get(live.port(), AddPath(name, c * 100 + i, c % 66)).body != "OK") {
          ++failures;
          problems[c] = "add refused: " + name;
          continue;
        }
        // A fetch that starts after the "OK" includes that add, and is a whole board.
        Reply r = Get(live.port(), FetchPath());
        auto rows = r.status == 200 ? Rows(r.body) : std::vector<Row>{};
        if (!IsValidBoard(rows) || !Holds(rows, name, c * 100 + i)) {
          ++failures;
          problems[c] = "fetch after the add of " + name + " misses it or is not a board";
        }
      }
    });
  }
  for (auto& t : clients) t.join();
  for (const auto& p : problems) EXPECT_TRUE(p.empty()) << p;
  EXPECT_EQ(failures.load(), 0);
  auto rows = Board(live.port());
  EXPECT_EQ(rows.size(), static_cast<std::size_t>(kClients * kEach));
  EXPECT_TRUE(IsValidBoard(rows));
}

TEST_P(BothStores, KilledServiceLosesNoAcknowledgedAdd) {
  std::string store = StoreOrSkip();
  if (!skip_why_.empty()) GTEST_SKIP() << skip_why_;
  std::vector<std::string> args{"--port", "0", "--data-dir", dir_.path().string(), "--add-rate", "0", "--capacity", "0"};
  if (!store.empty()) args.insert(args.end(), {"--store", store});
  // Clients keep adding while the service is killed; whatever got its "OK" must be kept.
  constexpr int kClients = 16;
  std::vector<std::vector<std::pair<std::string, int>>> acknowledged(kClients);
  {
    ChildService child(args);
    ASSERT_TRUE(child.started()) << child.stdout_text();
    std::atomic<bool> killed{false};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
      clients.emplace_back([&, c] {
        for (int i = 0; !killed; ++i) {
          std::string name = "k" + std::to_string(c) + "x" + std::to_string(i);
          if (Get(child.port(), AddPath(name, 1000 + i)).body == "OK") acknowledged[c].push_back({name, 1000 + i});
        }
      });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int status = child.Signal(SIGKILL);
    killed = true;
    for (auto& t : clients) t.join();
    ASSERT_TRUE(WIFSIGNALED(status));
  }
  ChildService after(args);
  ASSERT_TRUE(after.started());
  auto rows = Board(after.port());
  std::size_t total = 0;
  for (const auto& list : acknowledged) {
    total += list.size();
    for (const auto& [name, score] : list) EXPECT_TRUE(Holds(rows, name, score)) << name;
  }
  EXPECT_GT(total, 0u);
}

INSTANTIATE_TEST_SUITE_P(Stores, BothStores, ::testing::Values(Kind::Sqlite, Kind::Postgres), Name);

TEST(SharedBoard, TwoServicesOverOnePostgresServeOneBoard) {
  QH_START_PG(pg);
  TempDir dir_a, dir_b;
  LiveService a(dir_a.path(), 0, pg->address());
  LiveService b(dir_b.path(), 0, pg->address());

  // One name raised through both services at once: the highest score wins, with its
  // seconds, whatever the order the two commit in.
  constexpr int kClients = 16, kEach = 8;
  std::latch go(kClients);
  std::atomic<int> failures{0};
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      go.arrive_and_wait();
      int port = c % 2 == 0 ? a.port() : b.port();
      for (int i = 0; i < kEach; ++i) {
        int score = (i * kClients + c) * 7919 % 1000;  // every client a spread of scores
        if (Get(port, AddPath("Contested", score, score % 66)).body != "OK") ++failures;
        if (Get(port, AddPath("own" + std::to_string(c) + "x" + std::to_string(i), c)).body != "OK") ++failures;
      }
    });
  }
  for (auto& t : clients) t.join();
  EXPECT_EQ(failures.load(), 0);
  int best = 0;
  for (int c = 0; c < kClients; ++c)
    for (int i = 0; i < kEach; ++i) best = std::max(best, (i * kClients + c) * 7919 % 1000);

  // Each service takes in the other's adds; then both serve the very same board.
  ASSERT_TRUE(ShowsWithin(a.port(), "Contested", best));
  ASSERT_TRUE(ShowsWithin(b.port(), "Contested", best));
  for (int c = 0; c < kClients; ++c) {
    std::string last = "own" + std::to_string(c) + "x" + std::to_string(kEach - 1);
    EXPECT_TRUE(ShowsWithin(a.port(), last, c) && ShowsWithin(b.port(), last, c)) << last;
  }
  std::string body_a = Get(a.port(), FetchPath()).body;
  EXPECT_EQ(body_a, Get(b.port(), FetchPath()).body);
  auto rows = Rows(body_a);
  EXPECT_EQ(rows.size(), static_cast<std::size_t>(kClients * kEach + 1));
  EXPECT_TRUE(IsValidBoard(rows));
  auto contested = std::find_if(rows.begin(), rows.end(), [](const Row& r) { return r.name == "Contested"; });
  ASSERT_NE(contested, rows.end());
  EXPECT_EQ(contested->score, best);
  EXPECT_EQ(contested->seconds, best % 66);

  // A lower score through the other service changes nothing on either.
  ASSERT_EQ(Get(b.port(), AddPath("Contested", best - 1, 1)).body, "OK");
  ASSERT_EQ(Get(a.port(), AddPath("Marker", 1)).body, "OK");
  ASSERT_TRUE(ShowsWithin(b.port(), "Marker", 1));
  EXPECT_EQ(Get(a.port(), FetchPath()).body, Get(b.port(), FetchPath()).body);
}

TEST(SharedBoard, ServiceRidesOutAPostgresRestartAndKeepsWhatItAcknowledged) {
  QH_START_PG(pg);
  TempDir dir_a, dir_b;
  LiveService a(dir_a.path(), 0, pg->address());
  for (int i = 0; i < 20; ++i) ASSERT_EQ(Get(a.port(), AddPath("before" + std::to_string(i), i)).body, "OK");

  std::string why;
  ASSERT_TRUE(pg->Restart(&why)) << why;
  // The first adds may find the old connection gone; they are refused, not lost
  // silently, and the service opens a new one.
  bool taken = false;
  for (int i = 0; i < 50 && !taken; ++i) {
    Reply r = Get(a.port(), AddPath("after", 99));
    ASSERT_TRUE(r.status == 200 || r.status == 500) << r.status << " " << r.body;
    taken = r.body == "OK";
    if (!taken) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(taken);
  // A second service started now reads everything from the store itself.
  LiveService b(dir_b.path(), 0, pg->address());
  auto rows = Board(b.port());
  EXPECT_EQ(rows.size(), 21u);
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(Holds(rows, "before" + std::to_string(i), i)) << i;
  EXPECT_TRUE(Holds(rows, "after", 99));
  // And the first one's watcher came back too: it sees the second one's adds.
  ASSERT_EQ(Get(b.port(), AddPath("fromB", 5)).body, "OK");
  EXPECT_TRUE(ShowsWithin(a.port(), "fromB", 5));
}

}  // namespace
}  // namespace qh::lb::test
