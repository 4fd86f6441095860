#pragma once
// A real play scene for the game-controller tests: settings in a SQLite file of a temp
// folder, the level table from the packaged data folder, and the real leaderboard
// service on 127.0.0.1 (a free port, its board in the temp folder) that the scene's
// fetches and adds talk to.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "actors/hand_controller.h"
#include "actors/knife_ai.h"
#include "content/content.h"
#include "engine/ads/house_network.h"
#include "engine/core/application.h"
#include "engine/core/scene.h"
#include "engine/net/http.h"
#include "engine/net/network.h"
#include "engine/prefs/player_prefs.h"
#include "engine/ui/ui_system.h"
#include "engine_fixture.h"
#include "game/game_manager.h"
#include "game/pending_high_scores.h"
#include "leaderboard/leader_board_manager.h"
#include "levels/level_from_json.h"
#include "services/leaderboard/server.h"

namespace qh::test {

struct Player {
  std::string name;
  int score;
  int country;
};

// n players named P1..Pn with scores top, top - step, ...
inline std::vector<Player> Ladder(int n, int top, int step) {
  std::vector<Player> out;
  for (int i = 0; i < n; ++i) out.push_back({"P" + std::to_string(i + 1), top - step * i, i % 66});
  return out;
}

inline constexpr double kStep = 1.0 / 64.0;  // every frame time exact in binary

class PlayTest : public EngineTest {
 protected:
  PlayTest() : EngineTest(kStep) {}

  void SetUp() override {
    EngineTest::SetUp();
    std::string tmpl = (std::filesystem::temp_directory_path() / "qh-play-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    Application::SetPersistentDataPath(dir_);
    Application::SetStreamingAssetsPath(std::filesystem::path(QH_TEST_SOURCE_DIR) / "content" / "data");
    Application::ClearArguments();
    ASSERT_TRUE(PlayerPrefs::Open(dir_ / "settings.sqlite"));
    Network::SetOverride(true);
    UISystem::Reset();
    PendingHighScores::ForgetSchedule();
    HandController::timeRate = HandController::maxTimerate;
    GameManager::_userDatasList = std::make_shared<UserDataList>();
    LeaderBoardManager::url.clear();
    // The table is shared and never cleared by the game; each test reads its own copy.
    LevelFromJson::gameDataList.clear();
    content::RegisterContent();
    // The ads network never answers unless a test asks: no revival offer, no interstitial.
    ads::HouseConfig noAds;
    noAds.mode = ads::FillMode::None;
    ads::HouseAds::Configure(noAds);
    // Every test has a service to talk to, so no request ever leaves the machine.
    StartService();
  }

  void TearDown() override {
    ads::HouseAds::Reset();
    EngineTest::TearDown();
    StopService();
    ReleasePort();
    LeaderBoardManager::url.clear();
    PlayerPrefs::Close();
    Network::SetOverride(std::nullopt);
    Application::ClearArguments();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // The leaderboard service; port 0 picks a free one, a given port restarts on it. With a
  // verifier (the game's executable) it takes verified adds.
  void StartService(int port = 0, const std::filesystem::path& verifier = {}) {
    StopService();
    ReleasePort();
    lb::ServiceConfig config;
    config.data_dir = dir_ / "board";
    std::filesystem::create_directories(config.data_dir);
    config.port = port;
    config.threads = 4;
    config.verifier = verifier;
    config.verifiers = 1;
    config.log = [](std::string_view) {};
    service_ = std::make_unique<lb::Service>(config);
    std::string error;
    ASSERT_TRUE(service_->Start(&error)) << error;
    port_ = service_->port();
    LeaderBoardManager::url = "http://127.0.0.1:" + std::to_string(port_) + "/lb/";
  }
  void StopService() {
    // The client's kept-alive connections would hold the service's stop for seconds.
    Http::Shutdown();
    if (service_) {
      const int port = service_->port();  // a stopped service says 0
      service_->Stop();
      KeepPort(port);
    }
    service_.reset();
  }
  // While the service is down its port stays bound but not listening: the client is
  // refused, and no other test's service, started meanwhile, can take the port.
  void KeepPort(int port) {
    ReleasePort();
    keeper_ = socket(AF_INET, SOCK_STREAM, 0);
    if (keeper_ < 0) return;
    const int on = 1;
    setsockopt(keeper_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    if (bind(keeper_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) ReleasePort();
  }
  void ReleasePort() {
    if (keeper_ >= 0) close(keeper_);
    keeper_ = -1;
  }
  // Straight into the board, in order, so equal scores keep the order given; dated now,
  // so on this week's board too.
  void Seed(const std::vector<Player>& players) { SeedAt(players, service_->board().Now()); }
  // The same, dated two weeks back: on the all-time board only.
  void SeedEarlier(const std::vector<Player>& players) {
    SeedAt(players, service_->board().Now() - 14 * 24 * 3600);
  }
  void SeedAt(const std::vector<Player>& players, std::int64_t date) {
    for (const auto& p : players) {
      std::string error;
      service_->board().Add(lb::Entry{p.name, p.score, p.country, "", date}, &error);
      ASSERT_TRUE(error.empty()) << error;
    }
  }
  std::vector<lb::Entry> BoardEntries() {
    std::vector<lb::Entry> out;
    std::string error;
    service_->board().List(&out, &error);
    return out;
  }
  const lb::Entry* OnBoard(const std::string& name) {
    board_ = BoardEntries();
    for (const auto& e : board_)
      if (e.name == name) return &e;
    return nullptr;
  }

  // Loads a play scene and runs its first frame (the controller's start-up) and the frame
  // on which the first fetch comes back.
  GameManager& LoadPlay(int startLevel = 0, const char* scene = "02_AdultMode") {
    if (startLevel) Application::SetArgument("start-level", std::to_string(startLevel));
    EXPECT_TRUE(SceneManager::LoadSceneNow(scene));
    Frame(2);
    return *GameManager::_instance;
  }
  GameManager& gm() { return *GameManager::_instance; }

  // Frames until pred holds (true) or maxSeconds more of game time pass (false).
  bool RunWhile(const std::function<bool()>& keepGoing, double maxSeconds) {
    const double end = Time::timeAsDouble() + maxSeconds;
    while (keepGoing()) {
      if (Time::timeAsDouble() >= end) return false;
      Frame();
    }
    return true;
  }
  bool RunUntilTrue(const std::function<bool()>& pred, double maxSeconds) {
    return RunWhile([&] { return !pred(); }, maxSeconds);
  }

  static bool Active(const Ref<GameObject>& go) { return go && go->activeInHierarchy(); }
  static std::string TextOf(const Ref<Text>& t) { return t ? t->text : std::string("<none>"); }
  int CountLogged(std::string_view line) const {
    int n = 0;
    for (const auto& l : log_) n += l == line;
    return n;
  }

  // The hand meets a knife: the cut rule of the real hand behaviour.
  void CutHand() {
    ASSERT_TRUE(HandController::_insdence);
    Collision hit;
    hit.gameObject = gm().CurrentKnife.get();
    hit.name = gm().CurrentKnife ? gm().CurrentKnife->name : "Knife";
    hit.tag = "Weapon";
    HandController::_insdence->OnCollisionEnter(hit);
  }

  std::filesystem::path dir_;
  std::unique_ptr<lb::Service> service_;
  int port_ = 0;
  int keeper_ = -1;
  std::vector<lb::Entry> board_;
};

}  // namespace qh::test
