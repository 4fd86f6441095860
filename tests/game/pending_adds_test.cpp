// A placement is never lost: adds stay in the settings store until the real service has
// taken them, go again after a growing pause, survive a restart of the game, are dropped
// when the service refuses them, and a newer add of a name replaces an older one.
#include <gtest/gtest.h>

#include <httplib.h>

#include <atomic>
#include <thread>

#include "play_fixture.h"

namespace qh::test {
namespace {

class AddOwner final : public Behaviour {
  QH_TYPE(AddOwner)
};

class PendingAddsTest : public PlayTest {
 protected:
  AddOwner& Owner() {
    if (!owner_) owner_ = CreateGameObject("AddOwner")->AddComponent<AddOwner>();
    return *owner_;
  }
  int Attempts() const {
    int n = 0;
    for (const auto& l : log_) n += l.find("Leaderboard add failed") != std::string::npos;
    return n;
  }
  Ref<AddOwner> owner_;
};

TEST_F(PendingAddsTest, AnAddMadeWhileTheServiceIsDownIsDeliveredWhenItComesBack) {
  Seed(Ladder(30, 3000, 50));
  PlayerPrefs::SetString("LocalUserName", "Zed");
  PlayerPrefs::SetInt("LocalUserScore", 600);
  PlayerPrefs::SetInt("LocalUserCountryID", 9);
  GameManager& g = LoadPlay();
  const int port = port_;
  StopService();

  // The player dropped out of the board and comes back with 2500: the board says so at once.
  g.currentScore = 2500;
  g.Lose();
  EXPECT_EQ(TextOf(g.CongratulationsText), "Zed You're Back On LeaderBoard");
  Frame(2);
  EXPECT_TRUE(LoggedContaining("Leaderboard add failed"));
  auto pending = PendingHighScores::Pending();
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].user.userName, "Zed");
  EXPECT_EQ(pending[0].user.score, 2500);
  EXPECT_EQ(pending[0].user.countryIndex, 9);
  EXPECT_EQ(pending[0].failures, 1);
  RunUntil(Time::timeAsDouble() + 5.0);  // the service stays down: tried again, still kept
  EXPECT_GE(Attempts(), 2);
  EXPECT_EQ(PendingHighScores::Pending().size(), 1u);

  StartService(port);
  ASSERT_TRUE(RunUntilTrue([&] { return OnBoard("Zed") != nullptr; }, 20.0)) << "never delivered";
  EXPECT_EQ(OnBoard("Zed")->score, 2500);
  EXPECT_EQ(OnBoard("Zed")->seconds, 9);
  Frame();
  EXPECT_TRUE(PendingHighScores::Pending().empty());
  EXPECT_TRUE(Logged("Leaderboard add: OK"));
}

TEST_F(PendingAddsTest, AKeptAddSurvivesARestartOfTheGameAndGoesAtTheNextStart) {
  const int port = port_;
  StopService();
  PendingHighScores::Submit(Owner(), UserData("汉字玩家", 4321, 45));
  Frame(2);
  ASSERT_EQ(PendingHighScores::Pending().size(), 1u);

  // The game closes and starts again, with the service back.
  World::Get().Reset();
  PlayerPrefs::Close();
  PendingHighScores::ForgetSchedule();
  ASSERT_TRUE(PlayerPrefs::Open(dir_ / "settings.sqlite"));
  StartService(port);
  LoadPlay();
  Frame(2);
  const lb::Entry* e = OnBoard("汉字玩家");
  ASSERT_NE(e, nullptr) << "sent by the play scene's start-up";
  EXPECT_EQ(e->score, 4321);
  EXPECT_EQ(e->seconds, 45);
  EXPECT_TRUE(PendingHighScores::Pending().empty());
}

TEST_F(PendingAddsTest, ThePauseBetweenTriesGrows) {
  StopService();
  GameManager& g = LoadPlay();
  PendingHighScores::Submit(g, UserData("Slowpoke", 999, 1));
  std::vector<double> tries;
  int seen = 0;
  while (Time::timeAsDouble() < 70.0) {
    Frame();
    if (Attempts() > seen) {
      seen = Attempts();
      tries.push_back(Time::timeAsDouble());
    }
  }
  ASSERT_GE(tries.size(), 5u);
  for (size_t i = 1; i < tries.size(); ++i) {
    const double gap = tries[i] - tries[i - 1];
    // At least the pause after i failures, and no more than one fetch cycle (2 s) later.
    EXPECT_GE(gap + 1e-6, PendingHighScores::PauseAfter(static_cast<int>(i))) << "try " << i;
    EXPECT_LE(gap, PendingHighScores::PauseAfter(static_cast<int>(i)) + 2.0 + 2 * kStep) << "try " << i;
  }
  EXPECT_EQ(PendingHighScores::PauseAfter(1), 2.0f);
  EXPECT_EQ(PendingHighScores::PauseAfter(2), 4.0f);
  EXPECT_EQ(PendingHighScores::PauseAfter(30), 120.0f);
  EXPECT_EQ(PendingHighScores::Pending().at(0).failures, static_cast<int>(tries.size()));
}

TEST_F(PendingAddsTest, TheServiceRefusingAnAddDropsItAtOnce) {
  struct Case {
    const char* why;
    std::string name;
    std::string privateCode;
  };
  const std::string goodCode = LeaderBoardManager::prvateCode;
  for (const Case& c : {Case{"wrong code (403)", "Ann", "WrongCodeWrongCodeWrongCode00"},
                        Case{"name too long (400)", std::string(300, 'a'), goodCode}}) {
    SCOPED_TRACE(c.why);
    LeaderBoardManager::prvateCode = c.privateCode;
    PendingHighScores::Submit(Owner(), UserData(c.name, 700, 3));
    Frame(2);
    LeaderBoardManager::prvateCode = goodCode;
    EXPECT_TRUE(PendingHighScores::Pending().empty());
    EXPECT_TRUE(LoggedContaining("refused and dropped"));
    EXPECT_TRUE(BoardEntries().empty());
  }
}

TEST_F(PendingAddsTest, ServerErrorsAndOddRepliesAreKeptAndSentAgain) {
  // A stand-in for a service in trouble: 500 first, then a 200 that is not "OK".
  httplib::Server broken;
  std::atomic<int> hits{0};
  broken.Get(R"(/lb/.*)", [&](const httplib::Request&, httplib::Response& res) {
    if (hits++ == 0) {
      res.status = 500;
      res.set_content("ERROR: storage", "text/plain");
    } else {
      res.set_content("<html>maintenance</html>", "text/html");
    }
  });
  const int brokenPort = broken.bind_to_any_port("127.0.0.1");
  ASSERT_GT(brokenPort, 0);
  std::thread serving([&] { broken.listen_after_bind(); });
  const std::string realUrl = LeaderBoardManager::url;
  LeaderBoardManager::url = "http://127.0.0.1:" + std::to_string(brokenPort) + "/lb/";

  PendingHighScores::Submit(Owner(), UserData("Kept", 1234, 5));
  Frame(2);
  EXPECT_TRUE(LoggedContaining("HTTP/1.1 500"));
  ASSERT_EQ(PendingHighScores::Pending().size(), 1u);
  RunUntil(Time::timeAsDouble() + 2.5);
  PendingHighScores::Retry(Owner());
  Frame(2);
  EXPECT_TRUE(LoggedContaining("unexpected reply"));
  ASSERT_EQ(PendingHighScores::Pending().size(), 1u);
  EXPECT_EQ(PendingHighScores::Pending()[0].failures, 2);

  Http::Shutdown();
  broken.stop();
  serving.join();
  LeaderBoardManager::url = realUrl;
  RunUntil(Time::timeAsDouble() + 4.5);
  PendingHighScores::Retry(Owner());
  Frame(2);
  ASSERT_NE(OnBoard("Kept"), nullptr);
  EXPECT_TRUE(PendingHighScores::Pending().empty());
}

TEST_F(PendingAddsTest, ANewerAddForTheSameNameReplacesTheOlderOne) {
  // Both kept while the service is down: only the newer one stays.
  const int port = port_;
  StopService();
  PendingHighScores::Submit(Owner(), UserData("Ann", 300, 1));
  Frame(2);
  PendingHighScores::Submit(Owner(), UserData("Ann", 500, 2));
  PendingHighScores::Submit(Owner(), UserData("Bob", 400, 3));
  Frame(2);
  auto pending = PendingHighScores::Pending();
  ASSERT_EQ(pending.size(), 2u);
  EXPECT_EQ(pending[0].user.userName, "Ann");
  EXPECT_EQ(pending[0].user.score, 500);
  EXPECT_EQ(pending[0].failures, 1) << "the newer add starts its own count";

  // With the service up, an older add answered after a newer one was made leaves the newer.
  StartService(port);
  RunUntil(Time::timeAsDouble() + 2.5);  // past the first pause
  PendingHighScores::Retry(Owner());
  PendingHighScores::Submit(Owner(), UserData("Cid", 100, 0));
  PendingHighScores::Submit(Owner(), UserData("Cid", 50, 0));
  ASSERT_TRUE(RunUntilTrue([] { return PendingHighScores::Pending().empty(); }, 3.0));
  ASSERT_NE(OnBoard("Ann"), nullptr);
  EXPECT_EQ(OnBoard("Ann")->score, 500);
  ASSERT_NE(OnBoard("Bob"), nullptr);
  ASSERT_NE(OnBoard("Cid"), nullptr);
  EXPECT_EQ(OnBoard("Cid")->score, 100) << "the board keeps the higher of the two";
}

TEST_F(PendingAddsTest, ADamagedStoreValueIsSetAsideNotLost) {
  PlayerPrefs::SetString("PendingHighScores", "[{\"name\":\"Ann\",\"score\":");
  EXPECT_TRUE(PendingHighScores::Pending().empty());
  EXPECT_TRUE(LoggedContaining("Pending leaderboard adds unreadable"));
  EXPECT_EQ(PlayerPrefs::GetString("PendingHighScores.damaged", ""), "[{\"name\":\"Ann\",\"score\":");
  EXPECT_FALSE(PlayerPrefs::HasKey("PendingHighScores"));
  // And the store works on.
  PendingHighScores::Submit(Owner(), UserData("Ann", 10, 0));
  Frame(2);
  EXPECT_NE(OnBoard("Ann"), nullptr);
}

}  // namespace
}  // namespace qh::test
