// The executable under signals: SIGHUP reloads codes and reopens the log, SIGTERM
// answers what is in flight and exits 0, and a database that does not answer at the
// start is given up on after connect_timeout, or at once on SIGTERM.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "lb_support.h"
#include "pg_support.h"

namespace qh::lb::test {
namespace {

using namespace std::chrono_literals;

bool ExitedWith(int status, int code) { return WIFEXITED(status) && WEXITSTATUS(status) == code; }

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Waits for the text to show in the file; the deadline is a hang guard.
bool ShowsIn(const std::filesystem::path& file, const std::string& text) {
  for (int i = 0; i < 200; ++i) {
    if (ReadAll(file).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(25ms);
  }
  return false;
}

void WriteSettings(const std::filesystem::path& file, const std::string& text) {
  std::ofstream out(file.string() + ".new");
  out << text;
  out.close();
  std::filesystem::rename(file.string() + ".new", file);
}

std::string Codes(const std::string& priv, const std::string& pub) {
  return R"({"privateCode": ")" + priv + R"(", "publicCode": ")" + pub + R"("})";
}

TEST(LeaderboardSignals, SighupAppliesNewCodesKeepsThemOnABadFileAndReopensTheLog) {
  TempDir dir;
  const auto settings = dir.path() / "settings.json";
  const auto log = dir.path() / "service.log";
  const std::string old_priv = "OldPrivateCode_0123456789abcdefABCDEF0123456";
  const std::string new_priv = "NewPrivateCode_0123456789abcdefABCDEF0123456";
  const std::string pub = "00112233445566778899aabb";
  WriteSettings(settings, Codes(old_priv, pub));
  ChildService child({"--port", "0", "--data-dir", dir.path().string(), "--settings", settings.string(),
                      "--log-file", log.string()});
  ASSERT_TRUE(child.started());
  EXPECT_EQ(Get(child.port(), AddPath("Before", 1, 0, old_priv)).body, "OK");

  // logrotate moves the file away, then sends SIGHUP.
  std::filesystem::rename(log, dir.path() / "service.log.1");
  WriteSettings(settings, Codes(new_priv, pub));
  kill(child.pid(), SIGHUP);
  ASSERT_TRUE(ShowsIn(log, "new codes in use"));
  EXPECT_EQ(Get(child.port(), AddPath("After", 2, 0, new_priv)).body, "OK");
  EXPECT_EQ(Get(child.port(), AddPath("Stale", 3, 0, old_priv)).status, 403);

  WriteSettings(settings, "{\"privateCode\": ");
  kill(child.pid(), SIGHUP);
  ASSERT_TRUE(ShowsIn(log, "settings not reloaded, keeping those in use"));
  EXPECT_EQ(Get(child.port(), AddPath("StillNew", 4, 0, new_priv)).body, "OK");

  EXPECT_TRUE(ExitedWith(child.Signal(SIGTERM), 0));
  const std::string text = ReadAll(log) + ReadAll(dir.path() / "service.log.1");
  EXPECT_EQ(text.find(old_priv), std::string::npos);
  EXPECT_EQ(text.find(new_priv), std::string::npos);
  EXPECT_NE(ReadAll(log).find("stopped"), std::string::npos);
}

// An add waits for a stopped database; SIGTERM comes meanwhile and the database
// returns: the add is answered (committed, or refused with 503 had it waited too long),
// never cut off, and the service exits 0.
TEST(LeaderboardSignals, SigtermAnswersTheAddInFlight) {
  QH_START_PG(pg);
  TempDir dir;
  ChildService child({"--port", "0", "--data-dir", dir.path().string(), "--store", pg->address()});
  ASSERT_TRUE(child.started());
  ASSERT_EQ(Get(child.port(), AddPath("Warm", 1)).body, "OK");
  pg->Halt();
  Reply add;
  std::thread adder([&] { add = Get(child.port(), AddPath("InFlight", 7)); });
  std::this_thread::sleep_for(300ms);
  kill(child.pid(), SIGTERM);
  std::string why;
  ASSERT_TRUE(pg->Resume(&why)) << why;
  adder.join();
  EXPECT_TRUE(ExitedWith(child.Signal(0), 0));
  ASSERT_TRUE(add.status == 200 || add.status == 503) << add.status << " " << add.body;
  if (add.status == 200) {
    TempDir again_dir;
    LiveService again(again_dir.path(), 0, pg->address());
    EXPECT_EQ(Board(again.port()), (std::vector<Row>{{"InFlight", 7, 0}, {"Warm", 1, 0}}));
  }
}

// A database that takes the connection and never answers: the start gives up after
// connect_timeout with status 1, long before the freeze ends; and a SIGTERM while it
// waits ends it at once with 0.
TEST(LeaderboardSignals, AFrozenDatabaseAtTheStartIsGivenUpOn) {
  QH_START_PG(pg);
  TempDir dir;
  pg->Freeze();
  const auto started = std::chrono::steady_clock::now();
  RunResult r = RunToEnd({"--port", "0", "--data-dir", dir.path().string(), "--store",
                          pg->address() + "?connect_timeout=1"});
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(r.exit_code, 1) << r.output;
  EXPECT_NE(r.output.find("no answer within connect_timeout"), std::string::npos) << r.output;
  EXPECT_LT(took, 3s);  // the freeze lasts longer: it gave up rather than waited

  // The default connect_timeout is 5 s; SIGTERM does not wait for it.
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execl(QH_LEADERBOARD_BIN, QH_LEADERBOARD_BIN, "--port", "0", "--data-dir", dir.path().c_str(), "--store",
          pg->address().c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  std::this_thread::sleep_for(300ms);
  const auto signalled = std::chrono::steady_clock::now();
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(ExitedWith(status, 0)) << status;
  EXPECT_LT(std::chrono::steady_clock::now() - signalled, 3s);
  pg->Thaw();
}

}  // namespace
}  // namespace qh::lb::test
