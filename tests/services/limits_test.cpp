// What keeps a public board usable: adds per client address, the client behind a
// trusted proxy, the highest score, the name rule, and the capacity under concurrent adds.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <latch>
#include <set>
#include <thread>

#include "lb_support.h"
#include "pg_support.h"
#include "raw_http.h"
#include "services/leaderboard/add_limiter.h"

namespace qh::lb::test {
namespace {

using Clock = std::chrono::steady_clock;

struct Burst {
  int ok = 0;
  int limited = 0;
  int other = 0;
  double seconds = 0;  // from the first request sent to the last reply read
};

// `n` adds of new names pipelined on one connection from `source`, each with the header
// lines `extra` ("X-Forwarded-For: ...\r\n").
Burst AddsFrom(const char* source, int port, int n, const std::string& prefix, const std::string& extra = "") {
  Burst b;
  int fd = ConnectRawFrom(source, port);
  if (fd < 0) {
    b.other = n;
    return b;
  }
  std::string requests;
  for (int i = 0; i < n; ++i)
    requests += "GET " + AddPath(prefix + std::to_string(i), 100 + i) + " HTTP/1.1\r\nHost: x\r\n" + extra + "\r\n";
  auto start = Clock::now();
  SendAll(fd, requests);
  auto replies = ReadReplies(fd, n);
  b.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  close(fd);
  for (const RawReply& r : replies) {
    if (r.status == 200 && r.body == "OK") {
      ++b.ok;
    } else if (r.status == 429 && std::atoi(Field(r, "Retry-After").c_str()) >= 1 &&
               r.body.starts_with("ERROR: too many adds from this address")) {
      ++b.limited;
    } else {
      ++b.other;
    }
  }
  b.other += n - static_cast<int>(replies.size());
  return b;
}

// The bucket lets `burst` through, and one more per 1 / rate seconds that passed.
void ExpectHeldToTheRate(const Burst& b, int n, int burst, double rate, const std::string& what) {
  EXPECT_EQ(b.other, 0) << what;
  EXPECT_GE(b.ok, burst) << what;
  EXPECT_LE(b.ok, burst + static_cast<int>(b.seconds * rate) + 1) << what;
  EXPECT_EQ(b.ok + b.limited, n) << what;
}

TEST(AddLimits, FloodFromOneAddressIsHeldWhileOtherAddressesStillAdd) {
  TempDir dir;
  // Rate 1: bursts of 10. 127.0.0.1 plays the load balancer.
  LiveService live(dir.path(), [](ServiceConfig& c) {
    c.add_rate = 1;
    c.trusted_proxies = {"127.0.0.1/32"};
  });
  const int port = live.port();
  constexpr int kFlood = 30;

  // A peer that is not a trusted proxy is its own client, whatever header it sends.
  Burst direct = AddsFrom("127.0.0.2", port, kFlood, "d", "X-Forwarded-For: 198.51.100.200\r\n");
  ExpectHeldToTheRate(direct, kFlood, 10, 1, "direct flood");
  EXPECT_EQ(AddsFrom("127.0.0.2", port, 1, "dd", "X-Forwarded-For: 198.51.100.201\r\n").limited, 1);
  // Meanwhile another address adds as usual.
  EXPECT_EQ(AddsFrom("127.0.0.3", port, 5, "other").ok, 5);

  // Behind the proxy: one bucket per client it names, read from the right, so a forged
  // entry put in front by the client changes nothing.
  Burst proxied = AddsFrom("127.0.0.1", port, kFlood, "p", "X-Forwarded-For: 198.51.100.7\r\n");
  ExpectHeldToTheRate(proxied, kFlood, 10, 1, "flood through the proxy");
  struct Case {
    std::string header;
    bool passes;
    const char* why;
  } cases[] = {
      {"X-Forwarded-For: 203.0.113.9, 198.51.100.7\r\n", false, "a forged left entry"},
      {"X-Forwarded-For: 198.51.100.8\r\n", true, "another client behind the proxy"},
      {"X-Forwarded-For: 198.51.100.9, 127.0.0.1\r\n", true, "a chain of trusted proxies"},
      {"X-Forwarded-For: 198.51.100.7\r\nX-Forwarded-For: 198.51.100.10\r\n", true, "two header lines, one list"},
      {"X-Forwarded-For: 2001:db8:1:2::5\r\n", true, "an IPv6 client"},
      {"X-Forwarded-For: 198.51.100.7:41000\r\n", false, "an address with its port"},
  };
  int i = 0;
  for (const auto& c : cases) {
    Burst b = AddsFrom("127.0.0.1", port, 1, "case" + std::to_string(i++) + "x", c.header);
    EXPECT_EQ(b.ok, c.passes ? 1 : 0) << c.why;
    EXPECT_EQ(b.limited, c.passes ? 0 : 1) << c.why;
  }

  // Exactly the accepted adds are on the board.
  const std::size_t accepted = direct.ok + 5 + proxied.ok + 4;
  EXPECT_EQ(Board(port).size(), accepted);
}

TEST(AddLimits, BucketRefillsAtTheRateAndForgetsNobodyEarly) {
  const auto t0 = AddLimiter::Clock::time_point{} + std::chrono::hours(1);
  auto at = [&](double s) { return t0 + std::chrono::duration_cast<AddLimiter::Clock::duration>(std::chrono::duration<double>(s)); };
  const ClientAddress a = *ParseClientAddress("192.0.2.1");
  const ClientAddress b = *ParseClientAddress("192.0.2.2");

  AddLimiter limiter(2);  // bursts of 20
  for (int i = 0; i < 20; ++i) ASSERT_EQ(limiter.Take(a, t0).wait_seconds, 0) << i;
  auto first = limiter.Take(a, t0);
  EXPECT_EQ(first.wait_seconds, 1);
  EXPECT_TRUE(first.first);
  EXPECT_FALSE(limiter.Take(a, t0).first);  // one log line per run of refusals
  EXPECT_EQ(limiter.Take(b, t0).wait_seconds, 0);
  EXPECT_EQ(limiter.Take(a, at(0.49)).wait_seconds, 1);
  EXPECT_EQ(limiter.Take(a, at(0.5)).wait_seconds, 0);  // one token after half a second
  EXPECT_GT(limiter.Take(a, at(0.5)).wait_seconds, 0);
  EXPECT_EQ(limiter.Take(a, at(1.0)).wait_seconds, 0);
  EXPECT_TRUE(limiter.Take(a, at(1.0)).first);

  // Many clients come and go: each one's bucket still holds what it spent.
  for (int i = 0; i < 5000; ++i) {
    ClientAddress other = a;
    other.bytes[14] = static_cast<std::uint8_t>(i >> 8);
    other.bytes[13] = static_cast<std::uint8_t>(i);
    limiter.Take(other, at(1.0));
  }
  EXPECT_GT(limiter.Take(a, at(1.0)).wait_seconds, 0);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(limiter.Take(a, at(100)).wait_seconds, 0) << i;  // full again

  // A fraction of an add a second waits whole seconds; one IPv6 client is its /64.
  AddLimiter slow(0.5);  // bursts of 5
  const ClientAddress v6 = *ParseClientAddress("2001:db8:0:1::1");
  for (int i = 0; i < 5; ++i) ASSERT_EQ(slow.Take(v6, t0).wait_seconds, 0);
  EXPECT_EQ(slow.Take(*ParseClientAddress("2001:db8:0:1:ffff::9"), t0).wait_seconds, 2);
  EXPECT_EQ(slow.Take(*ParseClientAddress("2001:db8:0:2::1"), t0).wait_seconds, 0);

  AddLimiter none(0);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(none.Take(a, t0).wait_seconds, 0);
}

TEST(AddLimits, ScoresAboveTheHighestAllowedAreRefused) {
  TempDir dir;
  LiveService live(dir.path(), [](ServiceConfig& c) { c.add_rules.max_score = 5000; });
  EXPECT_EQ(Get(live.port(), AddPath("Top", 5000)).body, "OK");
  for (long long score : {5001LL, 2147483647LL}) {
    Reply r = Get(live.port(), AddPath("Cheat", score));
    EXPECT_EQ(r.status, 400) << score;
    EXPECT_EQ(r.body, "ERROR: score above the highest allowed, 5000") << score;
  }
  EXPECT_EQ(Board(live.port()), (std::vector<Row>{{"Top", 5000, 0}}));
}

TEST(AddLimits, NamesThatCouldPassForAnotherAreRefused) {
  const std::string game_says =
      "ERROR: name may hold only letters A-Z and a-z, digits 0-9 and CJK ideographs (U+4E00 to U+9FA5)";
  const std::string blank_says = "ERROR: name holds spaces or line breaks";
  const std::string invisible_says = "ERROR: name holds invisible or direction characters";
  struct Case {
    std::string name;
    std::string game;  // the reply under the game's rule, "OK" or a refusal
    std::string any;   // and under any printable text
  } cases[] = {
      {"Ruby5", "OK", "OK"},
      {"Ruby5 ", game_says, blank_says},
      {" Ruby5", game_says, blank_says},
      {"Ruby5\u00A0", game_says, blank_says},            // no-break space
      {"Rub\u04435", game_says, "OK"},                   // a Cyrillic u
      {"Ruby\uFF15", game_says, "OK"},                   // a full-width digit
      {"Bob\u3000", game_says, blank_says},              // ideographic space
      {"\u2800", game_says, blank_says},                 // blank braille pattern
      {"Bob\u2028", game_says, blank_says},              // line separator
      {"Bob\u2029", game_says, blank_says},              // paragraph separator
      {"Ann Lee", game_says, blank_says},
      {"  ", game_says, blank_says},
      {"\u202EnnA", game_says, invisible_says},          // right-to-left override
      {"Al\u200Bpha", game_says, invisible_says},        // zero-width space
      {"A\u200Dlpha", game_says, invisible_says},        // zero-width joiner
      {"\uFEFFAlpha", game_says, invisible_says},        // byte order mark
      {"Alpha\u2066", game_says, invisible_says},        // an isolate
      {"Alpha\U000E0001", game_says, invisible_says},    // a tag
      {"\u3164", game_says, invisible_says},             // Hangul filler
      {"Alpha\uFE0F", game_says, invisible_says},        // a selector after a letter
      {"Alpha\uE000", game_says, invisible_says},        // private use
      {"Ann!", game_says, "OK"},
      {"\uFF21nn", game_says, "OK"},                     // full-width A
      {"Zo\u00E9", game_says, "OK"},
      {"\u9FA6", game_says, "OK"},                       // one past the game's ideographs
      {"\U00020000", game_says, "OK"},                   // an extension ideograph
      {"\u2764\uFE0F", game_says, "OK"},                 // an emoji with its selector
      {"ann", "OK", "OK"},                               // case makes another player
      {"Ann", "OK", "OK"},
      {"ANN", "OK", "OK"},
      {"\u6C49\u5B57abc123", "OK", "OK"},
      {"\u4E00", "OK", "OK"},                            // the game's first ideograph
      {"\u9FA5", "OK", "OK"},                            // and its last
      {"0", "OK", "OK"},
  };
  for (NameRule rule : {NameRule::Game, NameRule::Any}) {
    TempDir dir;
    LiveService live(dir.path(), [rule](ServiceConfig& c) { c.add_rules.names = rule; });
    std::vector<std::string> accepted;
    int score = 1000;
    for (const auto& c : cases) {
      const std::string& want = rule == NameRule::Game ? c.game : c.any;
      Reply r = Get(live.port(), AddPath(c.name, score--));
      EXPECT_EQ(r.status, want == "OK" ? 200 : 400) << Escape(c.name);
      EXPECT_EQ(r.body, want) << Escape(c.name);
      if (want == "OK") accepted.push_back(c.name);
    }
    std::vector<std::string> names;
    for (const Row& row : Board(live.port())) names.push_back(row.name);
    EXPECT_EQ(names, accepted);
  }
}

// Three services over one PostgreSQL take adds at once on a small board: each ends
// serving exactly the best `kCapacity` of everything sent.
TEST(AddLimits, CapacityHoldsUnderConcurrentAddsFromThreeServices) {
  QH_START_PG(pg);
  constexpr int kCapacity = 40, kClients = 12, kEach = 25;
  TempDir dirs[3];
  std::vector<std::unique_ptr<LiveService>> services;
  for (auto& d : dirs) services.push_back(std::make_unique<LiveService>(d.path(), kCapacity, pg->address()));

  std::latch go(kClients);
  std::atomic<int> unexpected{0};
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      go.arrive_and_wait();
      const int port = services[c % 3]->port();
      for (int i = 0; i < kEach; ++i) {
        const int score = (c * kEach + i) * 7919 % 100000;  // distinct, in no order
        Reply r = Get(port, AddPath("n" + std::to_string(c) + "x" + std::to_string(i), score));
        if (r.body != "OK" && r.status != 409) ++unexpected;
      }
    });
  }
  for (auto& t : clients) t.join();
  EXPECT_EQ(unexpected.load(), 0);

  std::vector<long long> sent;
  for (int k = 0; k < kClients * kEach; ++k) sent.push_back(k * 7919LL % 100000);
  std::sort(sent.rbegin(), sent.rend());
  sent.resize(kCapacity);
  auto scores = [](int port) {
    std::vector<long long> s;
    for (const Row& r : Board(port)) s.push_back(r.score);
    return s;
  };
  for (auto& s : services) {
    // The others' adds reach each service within a second or so; the deadline is a hang guard.
    auto deadline = Clock::now() + std::chrono::seconds(10);
    while (scores(s->port()) != sent && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(scores(s->port()), sent);
  }
  // A restart reads the same board back.
  services[1]->Restart();
  EXPECT_EQ(scores(services[1]->port()), sent);
}

}  // namespace
}  // namespace qh::lb::test
