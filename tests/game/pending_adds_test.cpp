// A placement is never lost: adds stay in the settings store until the real service has
// taken them, go again after a growing pause, survive a restart of the game, are dropped
// when the service refuses them, keep one add per name (the higher) and at most fifty, and
// go again one at a time.
#include <gtest/gtest.h>

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <mutex>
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

// A stand-in for a service in trouble: answers each add with the next status and body
// of its list (the last one over and over) and remembers what it was sent.
class TroubledService {
 public:
  struct Answer {
    int status;
    std::string body;
  };
  explicit TroubledService(std::vector<Answer> answers) : answers_(std::move(answers)) {
    server_.Get(R"(/lb/.*)", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      targets_.push_back(req.path);
      const Answer& a = answers_[std::min(targets_.size() - 1, answers_.size() - 1)];
      res.status = a.status;
      res.set_content(a.body, "text/plain");
    });
    server_.set_keep_alive_max_count(1);
    port_ = server_.bind_to_any_port("127.0.0.1");
    serving_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~TroubledService() {
    Http::Shutdown();
    server_.stop();
    serving_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/lb/"; }
  std::size_t hits() {
    std::lock_guard lock(mutex_);
    return targets_.size();
  }

 private:
  httplib::Server server_;
  std::vector<Answer> answers_;
  std::mutex mutex_;
  std::vector<std::string> targets_;
  int port_ = 0;
  std::thread serving_;
};

TEST_F(PendingAddsTest, ServerTroubleIsKeptAndSentAgainWhileOddRepliesAreDropped) {
  struct Case {
    const char* why;
    TroubledService::Answer first;
    bool kept;
    const char* logged;
  };
  const std::vector<Case> cases = {
      {"server error", {500, "ERROR: storage"}, true, "HTTP/1.1 500"},
      {"gateway down", {503, ""}, true, "HTTP/1.1 503"},
      {"request time-out", {408, ""}, true, "HTTP/1.1 408"},
      {"throttled", {429, "slow down"}, true, "HTTP/1.1 429"},
      {"moved", {301, ""}, true, "Leaderboard add failed"},
      {"a page that is not OK", {200, "<html>maintenance</html>"}, false, "unexpected reply \"<html>maintenance</html>\""},
      {"an empty 204", {204, ""}, false, "refused and dropped: unexpected reply \"\""},
  };
  const std::string realUrl = LeaderBoardManager::url;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    log_.clear();
    PendingHighScores::ForgetSchedule();
    TroubledService troubled({c.first, {200, "OK"}});
    LeaderBoardManager::url = troubled.url();
    PendingHighScores::Submit(Owner(), UserData("Kept", 1234, 5));
    Frame(2);
    EXPECT_TRUE(LoggedContaining(c.logged));
    if (!c.kept) {
      EXPECT_TRUE(LoggedContaining("refused and dropped"));
      EXPECT_TRUE(PendingHighScores::Pending().empty());
      continue;
    }
    ASSERT_EQ(PendingHighScores::Pending().size(), 1u);
    EXPECT_EQ(PendingHighScores::Pending()[0].failures, 1);
    RunUntil(Time::timeAsDouble() + 2.5);
    PendingHighScores::Retry(Owner());
    Frame(2);
    EXPECT_EQ(troubled.hits(), 2u);
    EXPECT_TRUE(Logged("Leaderboard add: OK"));
    EXPECT_TRUE(PendingHighScores::Pending().empty());
  }
  LeaderBoardManager::url = realUrl;
}

TEST_F(PendingAddsTest, StoredAddsGoAgainOneAtATimeWhileAFreshAddGoesAtOnce) {
  const int port = port_;
  StopService();
  for (int i = 0; i < 5; ++i) PendingHighScores::Submit(Owner(), UserData("Kept" + std::to_string(i), 100 + i, i));
  Frame(2);
  ASSERT_EQ(PendingHighScores::Pending().size(), 5u);
  ASSERT_EQ(Attempts(), 5);

  // A run later, every stored add is due, but a fetch cycle sends only one of them.
  PendingHighScores::ForgetSchedule();
  StartService(port);
  PendingHighScores::Retry(Owner());
  PendingHighScores::Retry(Owner());
  PendingHighScores::Submit(Owner(), UserData("Fresh", 50, 1));
  Frame(3);
  EXPECT_NE(OnBoard("Fresh"), nullptr) << "a fresh add does not wait for the resends";
  EXPECT_EQ(BoardEntries().size(), 2u) << "one resend, not five";
  EXPECT_NE(OnBoard("Kept0"), nullptr) << "the oldest goes first";
  EXPECT_EQ(PendingHighScores::Pending().size(), 4u);

  for (int cycle = 0; cycle < 4; ++cycle) {
    PendingHighScores::Retry(Owner());
    Frame(3);
  }
  EXPECT_EQ(BoardEntries().size(), 6u);
  EXPECT_TRUE(PendingHighScores::Pending().empty());
}

TEST_F(PendingAddsTest, TheListHoldsOneAddPerNameAndAtMostFiftyDroppingTheLowest) {
  StopService();
  PendingHighScores::Submit(Owner(), UserData("Ann", 500, 2));
  PendingHighScores::Submit(Owner(), UserData("Ann", 300, 4));  // lower: the 500 stays
  Frame(2);
  auto pending = PendingHighScores::Pending();
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].user.score, 500);
  EXPECT_EQ(pending[0].user.countryIndex, 2);

  for (int i = 0; i < 49; ++i) PendingHighScores::Submit(Owner(), UserData("P" + std::to_string(i), 1000 + i, 0));
  Frame(2);
  ASSERT_EQ(PendingHighScores::Pending().size(), PendingHighScores::kMaxPending);
  // One more: Ann's 500 is the lowest and makes room.
  PendingHighScores::Submit(Owner(), UserData("Late", 2000, 0));
  EXPECT_TRUE(LoggedContaining("Pending leaderboard adds full (50): dropped Ann 500"));
  pending = PendingHighScores::Pending();
  ASSERT_EQ(pending.size(), PendingHighScores::kMaxPending);
  EXPECT_EQ(pending.back().user.userName, "Late");
  EXPECT_TRUE(std::none_of(pending.begin(), pending.end(), [](const auto& e) { return e.user.userName == "Ann"; }));
  // A newcomer lower than all fifty is the one that is not kept.
  PendingHighScores::Submit(Owner(), UserData("Low", 1, 0));
  EXPECT_TRUE(LoggedContaining("dropped Low 1"));
  EXPECT_EQ(PendingHighScores::Pending().size(), PendingHighScores::kMaxPending);
  Frame(2);
}

TEST_F(PendingAddsTest, AHigherNewerAddForTheSameNameReplacesTheOlderOne) {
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
  ASSERT_TRUE(RunUntilTrue(
      [&] {
        PendingHighScores::Retry(Owner());  // a fetch cycle each frame: resends go one by one
        return PendingHighScores::Pending().empty();
      },
      3.0));
  ASSERT_NE(OnBoard("Ann"), nullptr);
  EXPECT_EQ(OnBoard("Ann")->score, 500);
  ASSERT_NE(OnBoard("Bob"), nullptr);
  ASSERT_NE(OnBoard("Cid"), nullptr);
  EXPECT_EQ(OnBoard("Cid")->score, 100) << "the board keeps the higher of the two";
}

TEST_F(PendingAddsTest, ADamagedStoreValueIsSetAsideNotLostAndPlayStartsAnyway) {
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"cut short", R"([{"name":"Ann","score":)"},
      {"not a list", R"({"name":"Ann"})"},
      {"a serial that is text", R"([{"name":"Ann","score":10,"country":1,"serial":"7","failures":0}])"},
      {"null failures", R"([{"name":"Ann","score":10,"country":1,"serial":7,"failures":null}])"},
      {"a score past 32 bits", R"([{"name":"Ann","score":4294967296,"country":1}])"},
      {"a name that is a number", R"([{"name":5,"score":10,"country":1}])"},
  };
  std::string setAside;
  for (const auto& [why, text] : cases) {
    SCOPED_TRACE(why);
    log_.clear();
    PlayerPrefs::SetString("PendingHighScores", text);
    // The play scene's start-up reads the list: it must start play all the same.
    GameManager& g = LoadPlay();
    EXPECT_TRUE(g.gameState);
    EXPECT_TRUE(g.CurrentKnife);
    EXPECT_GT(g.moneyList.size(), 0u);
    EXPECT_TRUE(LoggedContaining("Pending leaderboard adds unreadable"));
    setAside += (setAside.empty() ? "" : "\n") + text;
    EXPECT_EQ(PlayerPrefs::GetString("PendingHighScores.damaged", ""), setAside) << "earlier values kept too";
    EXPECT_FALSE(PlayerPrefs::HasKey("PendingHighScores"));
  }
  // And the store works on.
  PendingHighScores::Submit(Owner(), UserData("Ann", 10, 0));
  Frame(2);
  EXPECT_NE(OnBoard("Ann"), nullptr);
}

}  // namespace
}  // namespace qh::test
