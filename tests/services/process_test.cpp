// The quickhands-leaderboard executable as a child process: its address line, crash
// durability, where codes come from, and its command line.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <unistd.h>

#include <chrono>
#include <fstream>

#include "lb_support.h"
#include "raw_http.h"

namespace qh::lb::test {
namespace {

std::vector<std::string> Args(const TempDir& dir, std::vector<std::string> more = {}) {
  std::vector<std::string> args{"--port", "0", "--data-dir", dir.path().string()};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

TEST(LeaderboardProcess, ServesOnTheAnnouncedPortAndStopsCleanly) {
  TempDir dir;
  ChildService child(Args(dir));
  ASSERT_TRUE(child.started()) << child.stdout_text();
  EXPECT_EQ(child.stdout_text(), "listening on 127.0.0.1:" + std::to_string(child.port()) + "\n");
  EXPECT_EQ(Get(child.port(), AddPath("Solo", 42, 7)).body, "OK");
  EXPECT_EQ(Board(child.port()), (std::vector<Row>{{"Solo", 42, 7}}));
  int status = child.Signal(SIGTERM);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  ChildService again(Args(dir));
  ASSERT_TRUE(again.started());
  EXPECT_EQ(Board(again.port()), (std::vector<Row>{{"Solo", 42, 7}}));
  status = again.Signal(SIGINT);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(LeaderboardProcess, AcknowledgedAddsSurviveSigkill) {
  TempDir dir;
  std::vector<Row> want;
  {
    ChildService child(Args(dir, {"--add-rate", "0"}));
    ASSERT_TRUE(child.started());
    for (int i = 0; i < 300; ++i) {
      std::string name = (i % 3 == 0 ? "玩家" : "p") + std::to_string(i);
      ASSERT_EQ(Get(child.port(), AddPath(name, 10000 - i, i % 66)).body, "OK");
      want.push_back({name, 10000 - i, i % 66});
    }
    int status = child.Signal(SIGKILL);  // no chance to close anything
    ASSERT_TRUE(WIFSIGNALED(status));
  }
  ChildService after(Args(dir));
  ASSERT_TRUE(after.started());
  EXPECT_EQ(Board(after.port()), want);
}

TEST(LeaderboardProcess, EnvironmentCodesWinOverTheConfigFile) {
  TempDir dir;
  const std::string file_priv = "FilePrivateCode_0123456789abcdefABCDEF012345";
  const std::string file_pub = "00112233445566778899aabb";
  const std::string env_priv = "EnvPrivateCode_9876543210zyxwvuZYXWVU9876543";
  {
    std::ofstream f(dir.path() / "leaderboard-service.json");
    f << R"({"privateCode": ")" << file_priv << R"(", "publicCode": ")" << file_pub << R"(", "capacity": 2})";
  }
  ChildService child(Args(dir), {{"QUICKHANDS_LB_PRIVATE_CODE", env_priv}});
  ASSERT_TRUE(child.started());
  EXPECT_EQ(Get(child.port(), AddPath("A", 10, 0, env_priv)).body, "OK");
  EXPECT_EQ(Get(child.port(), AddPath("B", 20, 0, file_priv)).status, 403);
  EXPECT_EQ(Get(child.port(), AddPath("B", 20, 0, kPriv)).status, 403);
  EXPECT_EQ(Get(child.port(), AddPath("C", 30, 0, env_priv)).body, "OK");
  EXPECT_EQ(Get(child.port(), AddPath("D", 5, 0, env_priv)).status, 409);  // capacity 2 from the file
  EXPECT_EQ(Get(child.port(), FetchPath(kPub)).status, 403);
  Reply r = Get(child.port(), FetchPath(file_pub));
  ASSERT_EQ(r.status, 200);
  EXPECT_EQ(Rows(r.body), (std::vector<Row>{{"C", 30, 0}, {"A", 10, 0}}));
}

// Pipelined adds on one connection; the count of "OK" replies.
int AcceptedOf(int port, int n, const std::string& prefix) {
  std::string requests;
  for (int i = 0; i < n; ++i)
    requests += "GET " + AddPath(prefix + std::to_string(i), 10 + i) + " HTTP/1.1\r\nHost: x\r\n\r\n";
  int fd = ConnectRaw(port);
  SendAll(fd, requests);
  int ok = 0;
  for (const RawReply& r : ReadReplies(fd, n)) ok += r.status == 200;
  close(fd);
  return ok;
}

TEST(LeaderboardProcess, HostedDefaultsLimitAddsAndTheFileAndCommandLineChangeThem) {
  TempDir dir;
  {
    // Two adds a second, in bursts of 20; the game's names only.
    ChildService child(Args(dir));
    ASSERT_TRUE(child.started());
    auto start = std::chrono::steady_clock::now();
    int ok = AcceptedOf(child.port(), 40, "p");
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(ok, 20);
    EXPECT_LE(ok, 20 + static_cast<int>(seconds * 2) + 1);
    EXPECT_EQ(Get(child.port(), AddPath("Rub\u04435", 1)).status, 429);
  }
  {
    std::ofstream f(dir.path() / "leaderboard-service.json");
    f << R"({"addRate": 0, "names": "any", "maxScore": 50})";
  }
  ChildService child(Args(dir, {"--max-score", "60"}));
  ASSERT_TRUE(child.started());
  EXPECT_EQ(AcceptedOf(child.port(), 40, "q"), 40);
  EXPECT_EQ(Get(child.port(), AddPath("Rub\u04435", 60)).body, "OK");
  EXPECT_EQ(Get(child.port(), AddPath("Over", 61)).status, 400);
}

TEST(LeaderboardProcess, SeedDemoFillsAnEmptyBoardOnce) {
  TempDir dir;
  {
    ChildService child(Args(dir, {"--seed-demo"}));
    ASSERT_TRUE(child.started());
    EXPECT_EQ(Board(child.port()).size(), 40u);
    EXPECT_EQ(Get(child.port(), AddPath("Newcomer", 1)).body, "OK");
  }
  ChildService child(Args(dir, {"--seed-demo"}));
  ASSERT_TRUE(child.started());
  EXPECT_EQ(Board(child.port()).size(), 41u);
}

TEST(LeaderboardProcess, HelpDocumentsEverySetting) {
  RunResult r = RunToEnd({"--help"});
  EXPECT_EQ(r.exit_code, 0);
  for (const char* s : {"--port", "--bind", "--data-dir", "--capacity", "--threads", "--seed-demo", "127.0.0.1",
                        "--max-score", "--add-rate", "--trusted-proxy", "--names", "Retry-After", "X-Forwarded-For",
                        "\"maxScore\"", "\"addRate\"", "\"trustedProxies\"", "\"names\"", "unsafe",
                        "QUICKHANDS_LB_PRIVATE_CODE", "QUICKHANDS_LB_PUBLIC_CODE", "leaderboard-service.json",
                        "privateCode", "publicCode", "\"port\"", "\"capacity\"", "25 entries", "under 30",
                        "SIGTERM"})
    EXPECT_NE(r.output.find(s), std::string::npos) << s;
}

TEST(LeaderboardProcess, BadCommandLinesAndSettingsAreRefused) {
  TempDir dir;
  struct Case {
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    int exit_code;
    std::string says;
  } cases[] = {
      {{"--private-code", "x"}, {}, 2, "not taken from the command line"},
      {{"--port", "70000"}, {}, 2, "--port"},
      {{"--port"}, {}, 2, "--port"},
      {{"--capacity", "-1"}, {}, 2, "--capacity"},
      {{"--max-score", "-1"}, {}, 2, "--max-score"},
      {{"--add-rate", "fast"}, {}, 2, "--add-rate"},
      {{"--add-rate", "-2"}, {}, 2, "--add-rate"},
      {{"--trusted-proxy", "10.0.0.0/40"}, {}, 2, "--trusted-proxy"},
      {{"--names", "ascii"}, {}, 2, "--names"},
      {{"--frobnicate"}, {}, 2, "unknown option"},
      {Args(dir), {{"QUICKHANDS_LB_PRIVATE_CODE", "has/slash"}}, 1, "private code"},
      {Args(dir), {{"QUICKHANDS_LB_PUBLIC_CODE", std::string(kDefaultPrivateCode)}}, 1, "must differ"},
      {{"--port", "0", "--bind", "203.0.113.1", "--data-dir", dir.path().string()}, {}, 1, "cannot listen"},
  };
  for (const auto& c : cases) {
    RunResult r = RunToEnd(c.args, c.env);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.says << "\n" << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find(std::string(kDefaultPrivateCode)), std::string::npos) << r.output;
  }
  {
    std::ofstream f(dir.path() / "leaderboard-service.json");
    f << "{ not json";
  }
  RunResult r = RunToEnd(Args(dir));
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.output.find("leaderboard-service.json"), std::string::npos) << r.output;
}

TEST(LeaderboardProcess, OneServicePerDataFolder) {
  TempDir dir;
  ChildService first(Args(dir));
  ASSERT_TRUE(first.started());
  RunResult second = RunToEnd(Args(dir));
  EXPECT_EQ(second.exit_code, 1);
  EXPECT_NE(second.output.find("in use"), std::string::npos) << second.output;
  EXPECT_EQ(Get(first.port(), AddPath("Fine", 1)).body, "OK");
}

}  // namespace
}  // namespace qh::lb::test

namespace qh::lb::test {
namespace {

TEST(LeaderboardProcess, StoreAddressesAreCheckedBeforeAnythingStarts) {
  TempDir dir;
  struct Case {
    std::string store;
    int exit_code;
    std::string says;
  } cases[] = {
      {"postgres://qh:hunter2@127.0.0.1:1/db", 2, "must not hold a password"},
      {"postgresql://127.0.0.1:1/db?password=hunter2", 2, "must not hold a password"},
      {"mysql://127.0.0.1/db", 2, "postgres:// address"},
      {"", 2, "postgres:// address"},
      // Well formed, but nothing listens there: a clear error, not a hang or a crash.
      {"postgres://qh@127.0.0.1:1/db", 1, "cannot reach PostgreSQL"},
  };
  for (const auto& c : cases) {
    RunResult r = RunToEnd({"--port", "0", "--data-dir", dir.path().string(), "--store", c.store});
    EXPECT_EQ(r.exit_code, c.exit_code) << c.store << "\n" << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << c.store << "\n" << r.output;
    EXPECT_EQ(r.output.find("hunter2"), std::string::npos) << r.output;
  }
}

}  // namespace
}  // namespace qh::lb::test
