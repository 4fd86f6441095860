// What an operator reads: /healthz, /readyz and /metrics over real HTTP, the log's
// summary and its limits, and the store's state through a PostgreSQL outage.

#include <gtest/gtest.h>

#include <httplib.h>

#include <regex>
#include <thread>

#include "lb_support.h"
#include "pg_support.h"
#include "services/leaderboard/log.h"

namespace qh::lb::test {
namespace {

using namespace std::chrono_literals;

// Polls until pred holds; the deadline is a hang guard, not a figure.
template <typename Pred>
bool Eventually(Pred pred, std::chrono::seconds limit = 15s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (pred()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return pred();
}

TEST(LeaderboardOps, MetricsCountAScriptedMixExactly) {
  TempDir dir;
  LiveService live(dir.path());
  const int port = live.port();
  struct Step {
    std::string path;
    int status;
  } script[] = {
      {AddPath("Ann", 10), 200},   {AddPath("Ann", 20), 200},  {AddPath("Ann", 5), 200},
      {AddPath("Bob", 7), 200},    {AddPath("Eve", 1, 0, kPub), 403},
      {"/lb/" + kPriv + "/add/Eve/x", 400},                    {FetchPath(), 200},
      {FetchPath(), 200},          {FetchPath("nope"), 403},   {"/nowhere", 404},
      {"/healthz", 200},           {"/readyz", 200},
  };
  for (const Step& s : script) ASSERT_EQ(Get(port, s.path).status, s.status) << s.path;
  httplib::Client post("127.0.0.1", port);
  ASSERT_EQ(post.Post(FetchPath())->status, 405);

  Reply page = Get(port, "/metrics");
  ASSERT_EQ(page.status, 200);
  struct Want {
    std::string series;
    double value;
  } wants[] = {
      {R"(quickhands_lb_requests_total{route="add",status="200"})", 4},
      {R"(quickhands_lb_requests_total{route="add",status="403"})", 1},
      {R"(quickhands_lb_requests_total{route="add",status="400"})", 1},
      {R"(quickhands_lb_requests_total{route="fetch",status="200"})", 2},
      {R"(quickhands_lb_requests_total{route="fetch",status="403"})", 1},
      {R"(quickhands_lb_requests_total{route="fetch",status="405"})", 1},
      {R"(quickhands_lb_requests_total{route="unknown",status="404"})", 1},
      {R"(quickhands_lb_requests_total{route="healthz",status="200"})", 1},
      {R"(quickhands_lb_requests_total{route="readyz",status="200"})", 1},
      {R"(quickhands_lb_request_duration_seconds_count{route="add"})", 6},
      {R"(quickhands_lb_request_duration_seconds_count{route="fetch"})", 4},
      {R"(quickhands_lb_adds_committed_total{outcome="inserted"})", 2},
      {R"(quickhands_lb_adds_committed_total{outcome="raised"})", 1},
      {R"(quickhands_lb_adds_committed_total{outcome="kept"})", 1},
      {R"(quickhands_lb_adds_refused_total{reason="wrong_code"})", 1},
      {R"(quickhands_lb_adds_refused_total{reason="bad_field"})", 1},
      {"quickhands_lb_commit_duration_seconds_count", 4},  // one batch per add sent one by one
      {"quickhands_lb_store_up", 1},
      {"quickhands_lb_board_entries", 2},
      {"quickhands_lb_add_queue", 0},
      {"quickhands_lb_store_connects_total", 0},
  };
  for (const Want& w : wants) EXPECT_EQ(MetricValue(page.body, w.series), w.value) << w.series;
  EXPECT_EQ(MetricValue(page.body, "quickhands_lb_commits_total"),
            MetricValue(page.body, "quickhands_lb_commit_duration_seconds_count"));
  EXPECT_GE(MetricValue(page.body, "quickhands_lb_open_connections"), 1);
  EXPECT_GT(MetricValue(page.body, "quickhands_lb_sent_bytes_total"), 1000);
  // The page itself shows on the next one.
  EXPECT_EQ(Metric(port, R"(quickhands_lb_requests_total{route="metrics",status="200"})"), 1);
  // Nothing on the page names a code.
  EXPECT_EQ(page.body.find(kPriv), std::string::npos);
  EXPECT_EQ(page.body.find(kPub), std::string::npos);
}

TEST(LeaderboardOps, MetricsOnlyToAllowedPeersAndNeverThroughAProxy) {
  TempDir dir;
  LiveService live(dir.path());
  httplib::Client direct("127.0.0.1", live.port());
  EXPECT_EQ(direct.Get("/metrics")->status, 200);
  for (const char* header : {"X-Forwarded-For", "Forwarded"}) {
    auto r = direct.Get("/metrics", {{header, "203.0.113.9"}});
    EXPECT_EQ(r->status, 404) << header;
    EXPECT_EQ(r->body, "ERROR: unknown path");
  }

  // Blocks beside loopback are checked like the trusted proxies.
  ServiceConfig config;
  config.data_dir = dir.path();
  config.metrics_allow = {"10.1.0.0/16", "10.0.0.0/33"};
  Service bad(config);
  std::string why;
  EXPECT_FALSE(bad.Start(&why));
  EXPECT_NE(why.find("\"10.0.0.0/33\" is not an address"), std::string::npos) << why;
}

TEST(LeaderboardOps, LogLinesAreStampedSummedUpAndHoldNoCodesOrNames) {
  TempDir dir;
  LiveService live(dir.path(), [](ServiceConfig& c) { c.summary_seconds = 1; });
  const int port = live.port();
  ASSERT_EQ(Get(port, AddPath("SecretAgent", 10)).status, 200);
  Get(port, AddPath("SecretAgent", 5, 0, kPub));
  Get(port, "/lb/" + kPriv + "/add/SecretAgent/x");
  Get(port, FetchPath("nope"));
  Get(port, FetchPath());

  // The summaries of the periods these fell into add up to the five requests.
  const std::regex summary(R"(last 1 s: (\d+) requests \((\d+) fetches, (\d+) adds\); adds (\d+) committed, (\d+) refused)");
  long long requests = 0, fetches = 0, adds = 0, committed = 0, refused = 0;
  std::vector<std::string> lines;
  ASSERT_TRUE(Eventually([&] {
    lines = live.log();
    requests = fetches = adds = committed = refused = 0;
    for (const std::string& line : lines) {
      std::smatch m;
      if (!std::regex_search(line, m, summary)) continue;
      requests += std::stoll(m[1]), fetches += std::stoll(m[2]), adds += std::stoll(m[3]);
      committed += std::stoll(m[4]), refused += std::stoll(m[5]);
    }
    return requests == 5;
  })) << requests;
  EXPECT_EQ(fetches, 2);
  EXPECT_EQ(adds, 3);
  EXPECT_EQ(committed, 1);
  EXPECT_EQ(refused, 2);

  const std::regex stamped(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z (info|warn|error) .+)");
  for (const std::string& line : lines) {
    EXPECT_TRUE(std::regex_match(line, stamped)) << line;
    EXPECT_EQ(line.find(kPriv), std::string::npos) << line;
    EXPECT_EQ(line.find(kPub), std::string::npos) << line;
    EXPECT_EQ(line.find("/lb/"), std::string::npos) << line;
    EXPECT_EQ(line.find("SecretAgent"), std::string::npos) << line;
  }
}

TEST(LeaderboardOps, HealthAndReadinessSayWhatTheyAnswerFor) {
  TempDir dir;
  LiveService live(dir.path());
  Reply health = Get(live.port(), "/healthz");
  EXPECT_EQ(health.status, 200);
  EXPECT_EQ(health.body, "ok\nstore: up\n");
  Reply ready = Get(live.port(), "/readyz?verbose");
  EXPECT_EQ(ready.status, 200);
  EXPECT_EQ(ready.body, "ready\n");
  httplib::Client post("127.0.0.1", live.port());
  EXPECT_EQ(post.Post("/healthz")->status, 405);
}

std::string Health(int port) { return Get(port, "/healthz").body; }

// The store's state follows a stopped and a read-only PostgreSQL and comes back, while
// the service stays ready and fetches go on from memory.
TEST(LeaderboardOps, StoreUpFollowsTheDatabaseWhileReadinessHolds) {
  QH_START_PG(pg);
  TempDir dir;
  LiveService live(dir.path(), 0, pg->address());
  const int port = live.port();
  ASSERT_EQ(Get(port, AddPath("Before", 3)).status, 200);
  const std::string up = "quickhands_lb_store_up";
  EXPECT_EQ(Metric(port, up), 1);

  struct Outage {
    const char* what;
    std::function<void()> begin, end;
  } outages[] = {
      {"stopped", [&] { pg->Halt(); },
       [&] {
         std::string why;
         ASSERT_TRUE(pg->Resume(&why)) << why;
       }},
      {"read-only",
       [&] { ASSERT_TRUE(pg->Exec("ALTER SYSTEM SET default_transaction_read_only = on") && pg->Exec("SELECT pg_reload_conf()")); },
       [&] { ASSERT_TRUE(pg->Exec("ALTER SYSTEM RESET default_transaction_read_only") && pg->Exec("SELECT pg_reload_conf()")); }},
  };
  for (const Outage& o : outages) {
    SCOPED_TRACE(o.what);
    o.begin();
    EXPECT_TRUE(Eventually([&] { return Metric(port, up) == 0; }));
    EXPECT_EQ(Health(port), "ok\nstore: down\n");
    EXPECT_EQ(Get(port, "/readyz").status, 200);
    EXPECT_EQ(Board(port), (std::vector<Row>{{"Before", 3, 0}}));
    o.end();
    EXPECT_TRUE(Eventually([&] { return Metric(port, up) == 1; }));
    EXPECT_EQ(Health(port), "ok\nstore: up\n");
  }
  // One line as the store failed and one as it came back, each time.
  int failing = 0, back = 0;
  for (const std::string& line : live.log()) {
    failing += line.find("store failing") != std::string::npos;
    back += line.find("store working again") != std::string::npos;
  }
  EXPECT_EQ(failing, 2);
  EXPECT_EQ(back, 2);
}

// Adds sent while PostgreSQL is stopped for 5 s are committed or refused with 503 and
// Retry-After; none acknowledged is lost, and the service reconnects a few times, not
// once per add.
TEST(LeaderboardOps, AddsThroughAFiveSecondStopWaitOrAreRefusedWithoutAStorm) {
  QH_START_PG(pg);
  TempDir dir;
  LiveService live(dir.path(), 0, pg->address());
  const int port = live.port();
  ASSERT_EQ(Get(port, AddPath("Warm", 1)).status, 200);
  const double connects_before = Metric(port, "quickhands_lb_store_connects_total");

  std::atomic<bool> done{false};
  std::vector<std::string> acknowledged;
  std::mutex mutex;
  std::atomic<int> unavailable{0}, other{0};
  std::vector<std::thread> clients;
  for (int c = 0; c < 8; ++c) {
    clients.emplace_back([&, c] {
      httplib::Client cli("127.0.0.1", port);
      cli.set_url_encode(false);
      for (int i = 0; !done; ++i) {
        const std::string name = "c" + std::to_string(c) + "n" + std::to_string(i);
        auto r = cli.Get(AddPath(name, 100 + i));
        if (!r) {
          ++other;
        } else if (r->status == 200 && r->body == "OK") {
          std::lock_guard lock(mutex);
          acknowledged.push_back(name);
        } else if (r->status == 503 && r->get_header_value("Retry-After") == "5") {
          ++unavailable;
        } else {
          ++other;
        }
      }
    });
  }
  std::this_thread::sleep_for(300ms);
  pg->Halt();
  std::this_thread::sleep_for(5s);
  std::string why;
  ASSERT_TRUE(pg->Resume(&why)) << why;
  ASSERT_TRUE(Eventually([&] { return Metric(port, "quickhands_lb_store_up") == 1; }));
  std::this_thread::sleep_for(300ms);
  done = true;
  for (auto& t : clients) t.join();

  EXPECT_EQ(other, 0);
  EXPECT_GT(unavailable, 0);
  EXPECT_LT(Metric(port, "quickhands_lb_store_connects_total") - connects_before, 20);
  // A service started afresh reads the store itself.
  TempDir fresh_dir;
  LiveService fresh(fresh_dir.path(), 0, pg->address());
  std::set<std::string> stored;
  for (const Row& r : Board(fresh.port())) stored.insert(r.name);
  for (const std::string& name : acknowledged) EXPECT_TRUE(stored.count(name)) << name;
}

// A frozen database answers nothing, not even an error: the add in the commit that
// hangs waits for it, but those queued behind are refused once their 2 s are up, and the
// store shows as down meanwhile.
TEST(LeaderboardOps, AddsBehindACommitThatHangsAreRefusedAfterTheirWait) {
  QH_START_PG(pg);
  TempDir dir;
  LiveService live(dir.path(), 0, pg->address());
  const int port = live.port();
  ASSERT_EQ(Get(port, AddPath("Warm", 1)).status, 200);
  // The writer tells other services of it after the "OK": frozen only once that is done.
  ASSERT_TRUE(Eventually([&] { return Metric(port, "quickhands_lb_adds_committing") == 0; }));
  pg->Freeze();
  Reply first, behind;
  std::thread hung([&] { first = Get(port, AddPath("First", 5)); });
  if (!Eventually([&] { return Metric(port, "quickhands_lb_adds_committing") == 1; })) {
    pg->Thaw();
    hung.join();
    FAIL() << "the first add never reached a commit: " << first.status << " " << first.body;
  }
  std::thread queued([&] { behind = Get(port, AddPath("Behind", 6)); });
  queued.join();  // answered while the database is still frozen
  EXPECT_EQ(behind.status, 503) << behind.body;
  EXPECT_EQ(Metric(port, "quickhands_lb_store_up"), 0);
  pg->Thaw();
  hung.join();
  EXPECT_EQ(first.status, 200) << first.body;
  EXPECT_TRUE(Eventually([&] { return Metric(port, "quickhands_lb_store_up") == 1; }));
  EXPECT_EQ(Board(port), (std::vector<Row>{{"First", 5, 0}, {"Warm", 1, 0}}));
}

// Stopping answers what is in flight: an add waiting for a stopped database, while a
// keep-alive connection sees /readyz turn 503.
TEST(LeaderboardOps, ReadinessTurnsAwayWhileDraining) {
  QH_START_PG(pg);
  TempDir dir;
  LiveService live(dir.path(), 0, pg->address());
  const int port = live.port();
  httplib::Client watcher("127.0.0.1", port);
  watcher.set_keep_alive(true);
  ASSERT_EQ(watcher.Get("/readyz")->status, 200);

  pg->Halt();
  Reply add;
  std::thread adder([&] { add = Get(port, AddPath("InFlight", 9)); });
  std::this_thread::sleep_for(300ms);  // the add now waits for the store
  std::thread stopper([&] { live.service().Stop(); });
  std::this_thread::sleep_for(300ms);  // the stop now waits for the add
  auto during = watcher.Get("/readyz");
  ASSERT_TRUE(during);
  EXPECT_EQ(during->status, 503);
  EXPECT_EQ(during->body, "draining\n");
  EXPECT_EQ(during->get_header_value("Connection"), "close");
  adder.join();
  stopper.join();
  EXPECT_EQ(add.status, 503);  // answered, not cut off
}

}  // namespace
}  // namespace qh::lb::test

namespace qh::lb::test {
namespace {

TEST(LeaderboardLog, TroubleThatRepeatsIsWrittenOnceThenCounted) {
  std::vector<std::string> lines;
  Logger log([&](std::string_view line) { lines.emplace_back(line); }, std::chrono::milliseconds(200));
  for (int i = 0; i < 5; ++i) log.Trouble(LogLevel::Error, "add failed: disk full");
  log.Trouble(LogLevel::Warn, "other trouble");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].ends_with(" error add failed: disk full")) << lines[0];
  log.Flush();  // the window is not over yet
  EXPECT_EQ(lines.size(), 2u);
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  log.Flush();
  ASSERT_EQ(lines.size(), 3u);  // the other trouble came once: nothing to count
  EXPECT_NE(lines[2].find(" error add failed: disk full (repeated 4 times in "), std::string::npos) << lines[2];
  // After the window the same trouble is news again.
  log.Trouble(LogLevel::Error, "add failed: disk full");
  EXPECT_EQ(lines.size(), 4u);

  struct Case {
    long long n;
    const char* text;
  } cases[] = {{0, "0"}, {999, "999"}, {1000, "1,000"}, {4211, "4,211"}, {1234567, "1,234,567"}, {-98765, "-98,765"}};
  for (const Case& c : cases) EXPECT_EQ(WithThousands(c.n), c.text);
}

}  // namespace
}  // namespace qh::lb::test
