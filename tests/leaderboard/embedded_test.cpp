// The built-in board the game starts when no leaderboard address is configured.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>

#include "engine/text/utf8.h"
#include "leaderboard/embedded_leaderboard.h"
#include "lb_fixture.h"

namespace lbtest {
namespace {

// Decodes first and then compares whole code points, so malformed UTF-8 and the empty name both
// fail. A code point passes only as an ASCII letter or digit or within U+4E00 to U+9FA5; "Bo7"
// passes, while "Bo 7" fails on the space.
bool PassesNameRule(const std::string& name) {
  std::optional<std::u32string> cps = qh::text::DecodeUtf8(name);
  if (!cps || cps->empty()) return false;
  for (char32_t c : *cps) {
    bool ok = (c >= 0x4E00 && c <= 0x9FA5) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
              (c >= '0' && c <= '9');
    if (!ok) return false;
  }
  return true;
}

class EmbeddedLeaderboard : public LeaderboardTest {
 protected:
  void SetUp() override {
    LeaderboardTest::SetUp();
    // Environment variables belong to the whole process, so codes left by the shell or by another
    // test would otherwise reach the service started here.
    unsetenv(LeaderBoardManager::kPrivateCodeEnv);
    unsetenv(LeaderBoardManager::kPublicCodeEnv);
  }
  void TearDown() override {
    // Comes before the base TearDown, which deletes the temporary directory that the board's
    // database and log live in.
    StopEmbeddedLeaderboard();
    unsetenv(LeaderBoardManager::kPrivateCodeEnv);
    unsetenv(LeaderBoardManager::kPublicCodeEnv);
    LeaderboardTest::TearDown();
  }
  // Returns null unless the callback ran exactly once within two frames, so a null result covers a
  // failed fetch as well as a null list.
  UserDataListPtr FetchNow() {
    auto calls = std::make_shared<Calls>();
    host_->StartCoroutine(Fetch(calls));
    Frames(2);
    return calls->lists.size() == 1 ? calls->lists[0] : nullptr;
  }
  fs::path BoardDir() const { return qh::Application::persistentDataPath() / "leaderboard"; }
};

TEST_F(EmbeddedLeaderboard, StartsOnLoopbackWithFortyMadeUpPlayers) {
  std::string error;
  ASSERT_TRUE(StartEmbeddedLeaderboardIfNeeded(&error)) << error;
  const int port = EmbeddedLeaderboardPort();
  ASSERT_GT(port, 0);
  EXPECT_EQ(LeaderBoardManager::url, "http://127.0.0.1:" + std::to_string(port) + "/lb/");
  EXPECT_TRUE(fs::exists(BoardDir() / "leaderboard.sqlite3"));

  UserDataListPtr list = FetchNow();
  ASSERT_TRUE(list) << Log();
  ASSERT_EQ(list->size(), 40u);
  std::set<int> countries;
  // A UTF-8 string whose first byte is 0x80 or above starts with a non-ASCII character, which
  // under the name rule can only be a Chinese one.
  int chinese = 0, english = 0;
  for (std::size_t i = 0; i < list->size(); ++i) {
    const UserData& u = (*list)[i];
    SCOPED_TRACE(u.userName);
    EXPECT_TRUE(PassesNameRule(u.userName));
    EXPECT_GE(u.score, 100);
    EXPECT_LE(u.score, 5000);
    EXPECT_GE(u.countryIndex, 0);
    EXPECT_LE(u.countryIndex, 65);
    // Scores must not rise from one entry to the next; equal neighbours are allowed.
    if (i > 0) {
      EXPECT_LE(u.score, (*list)[i - 1].score);
    }
    countries.insert(u.countryIndex);
    (static_cast<unsigned char>(u.userName[0]) >= 0x80 ? chinese : english)++;
  }
  EXPECT_GT(chinese, 0);
  EXPECT_GT(english, 0);
  EXPECT_GT(countries.size(), 10u);
  // A newcomer can still place: the thirtieth score is within reach.
  EXPECT_LT((*list)[29].score, 5000);

  // The service's own lines (ports, dates) stay out of the game's log.
  for (const std::string& line : log_) EXPECT_EQ(line.find(std::to_string(port)), std::string::npos) << line;
  EXPECT_FALSE(Logged("listening"));
  // The port line kept out of the game's log has to turn up in this file beside the database
  // instead.
  std::ifstream serviceLog(BoardDir() / "service.log");
  std::string serviceText((std::istreambuf_iterator<char>(serviceLog)), std::istreambuf_iterator<char>());
  EXPECT_NE(serviceText.find("listening on 127.0.0.1:" + std::to_string(port)), std::string::npos) << serviceText;
}

TEST_F(EmbeddedLeaderboard, RestartKeepsTheBoardAndDoesNotSeedAgain) {
  std::string error;
  ASSERT_TRUE(StartEmbeddedLeaderboardIfNeeded(&error)) << error;
  // 99999 is far above the 5000 ceiling of the made-up players, so this entry must come first in
  // the list.
  host_->StartCoroutine(LeaderBoardManager::CreateNewHighScore(UserData("新玩家", 99999, 42)));
  Frames(2);
  StopEmbeddedLeaderboard();
  // Stopping has to undo both effects of the start, the port and the client's address.
  EXPECT_EQ(EmbeddedLeaderboardPort(), 0);
  EXPECT_EQ(LeaderBoardManager::url, "");

  ASSERT_TRUE(StartEmbeddedLeaderboardIfNeeded(&error)) << error;
  UserDataListPtr list = FetchNow();
  ASSERT_TRUE(list) << Log();
  // The 40 made-up players plus the one added before the restart. A board that was lost and seeded
  // afresh would hold 40 and lack the new name.
  ASSERT_EQ(list->size(), 41u);
  EXPECT_EQ(list->front().userName, "新玩家");
  EXPECT_EQ(list->front().countryIndex, 42);
}

TEST_F(EmbeddedLeaderboard, ConfiguredAddressStartsNothing) {
  // Nothing is fetched in this test, so no server has to listen at this address; it only has to
  // come through unchanged.
  qh::Application::SetArgument("leaderboard", "http://127.0.0.1:9/lb/");
  std::string error;
  EXPECT_TRUE(StartEmbeddedLeaderboardIfNeeded(&error)) << error;
  EXPECT_EQ(EmbeddedLeaderboardPort(), 0);
  EXPECT_EQ(LeaderBoardManager::url, "http://127.0.0.1:9/lb/");
  EXPECT_FALSE(fs::exists(BoardDir()));
}

TEST_F(EmbeddedLeaderboard, ChecksTheCodesTheClientIsGiven) {
  setenv(LeaderBoardManager::kPrivateCodeEnv, "MyOwnPrivateCode_1234567890", 1);
  setenv(LeaderBoardManager::kPublicCodeEnv, "00112233445566778899aabb", 1);
  std::string error;
  ASSERT_TRUE(StartEmbeddedLeaderboardIfNeeded(&error)) << error;
  // A list here and the OK below show that client and service agree on both codes taken from the
  // environment.
  ASSERT_TRUE(FetchNow()) << Log();
  host_->StartCoroutine(LeaderBoardManager::CreateNewHighScore(UserData("Own", 7000, 1)));
  Frames(2);
  EXPECT_TRUE(Logged("Leaderboard add: OK")) << Log();

  // Changes the code on the client's side only. The running service still expects the one it
  // started with, so the fetch is refused and FetchNow returns null.
  LeaderBoardManager::publicCode = LeaderBoardManager::kDefaultPublicCode;
  EXPECT_FALSE(FetchNow());
  EXPECT_TRUE(Logged("HTTP/1.1 403")) << Log();
  // The log now covers an accepted add, which used the private code, and a refused fetch; neither
  // may have written that code out.
  EXPECT_EQ(Log().find("MyOwnPrivateCode"), std::string::npos) << Log();
}

TEST_F(EmbeddedLeaderboard, BoardHeldElsewhereIsAnErrorNotACrash) {
  // Another process (here: another service) already holds the board's folder.
  qh::lb::ServiceConfig config;
  // The same folder the built-in service would open, which is what makes the two collide.
  config.data_dir = BoardDir();
  fs::create_directories(config.data_dir);
  config.log = [](std::string_view) {};
  qh::lb::Service other(config);
  std::string error;
  ASSERT_TRUE(other.Start(&error)) << error;

  EXPECT_FALSE(StartEmbeddedLeaderboardIfNeeded(&error));
  EXPECT_NE(error.find("built-in leaderboard"), std::string::npos) << error;
  EXPECT_EQ(EmbeddedLeaderboardPort(), 0);
  EXPECT_EQ(LeaderBoardManager::url, "");
  // Releases the folder before TearDown deletes it.
  other.Stop();
}

}  // namespace
}  // namespace lbtest
