#pragma once
// The leaderboard client's test bench: a real leaderboard service on 127.0.0.1 with a
// temporary board, a small reply server of our own for replies the service never sends,
// a behaviour to own the routines, and the game's log.
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/net/http.h"
#include "engine/platform/frame_loop.h"
#include "engine/platform/headless/headless_platform.h"
#include "leaderboard/leader_board_manager.h"
#include "services/leaderboard/server.h"

namespace lbtest {

namespace fs = std::filesystem;

inline fs::path MakeTempDir(const char* stem) {
  std::string tmpl = (fs::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
  if (!mkdtemp(tmpl.data())) return {};
  return tmpl;
}

// Serves whatever the test sets, for every path, and remembers the raw request targets.
class ReplyServer {
 public:
  using Handler = std::function<void(const std::string& target, int& status, std::string& body)>;

  ReplyServer() {
    server_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      int status = 200;
      std::string body;
      {
        std::lock_guard lock(mutex_);
        targets_.push_back(req.target);
        handler_(req.target, status, body);
      }
      res.status = status;
      res.set_content(body, "application/json");
      return httplib::Server::HandlerResponse::Handled;
    });
    server_.set_keep_alive_max_count(1);  // no idle connections to wait for at stop
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (port_ > 0 && !server_.is_running()) std::this_thread::yield();
  }
  ~ReplyServer() {
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }

  void Serve(int status, std::string body) {
    Set([status, body = std::move(body)](const std::string&, int& s, std::string& b) {
      s = status;
      b = body;
    });
  }
  void Set(Handler h) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(h);
  }
  std::vector<std::string> targets() {
    std::lock_guard lock(mutex_);
    return targets_;
  }
  int port() const { return port_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/lb/"; }

 private:
  httplib::Server server_;
  std::thread thread_;
  std::mutex mutex_;
  Handler handler_ = [](const std::string&, int&, std::string&) {};
  std::vector<std::string> targets_;
  int port_ = 0;
};

class Host : public qh::Behaviour {
  QH_TYPE(Host)
 public:
  // Runs once inside the next Update: for what must happen within a frame.
  std::function<void(Host&)> once;
  void Update() override {
    if (!once) return;
    auto fn = std::move(once);
    once = nullptr;
    fn(*this);
  }
};

class LeaderboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qh::World::Get().Reset();
    qh::MainThread::SetDeterministic(true);
    qh::Application::ClearArguments();
    dir_ = MakeTempDir("qh-lbclient");
    ASSERT_FALSE(dir_.empty());
    qh::Application::SetPersistentDataPath(dir_ / "player");
    fs::create_directories(dir_ / "player");
    listener_ = qh::Debug::AddListener([this](std::string_view line) { log_.emplace_back(line); });
    LeaderBoardManager::prvateCode = LeaderBoardManager::kDefaultPrivateCode;
    LeaderBoardManager::publicCode = LeaderBoardManager::kDefaultPublicCode;
    LeaderBoardManager::userDatasList = std::make_shared<UserDataList>();
    hostObject_ = qh::CreateGameObject("Host");
    host_ = hostObject_->AddComponent<Host>();
  }

  void TearDown() override {
    qh::World::Get().Reset();
    // Drops the client's kept-alive connections, which a stopping server would wait out.
    qh::Http::Shutdown();
    if (service_) service_->Stop();
    qh::Debug::RemoveListener(listener_);
    qh::Application::ClearArguments();
    LeaderBoardManager::url.clear();
    fs::remove_all(dir_);
  }

  // A real service with an empty board, and the client pointed at it.
  void StartService() {
    qh::lb::ServiceConfig config;
    config.data_dir = dir_ / "service";
    fs::create_directories(config.data_dir);
    config.private_code = LeaderBoardManager::kDefaultPrivateCode;
    config.public_code = LeaderBoardManager::kDefaultPublicCode;
    config.threads = 4;
    config.log = [this](std::string_view line) {
      std::lock_guard lock(serviceLogMutex_);
      serviceLog_.emplace_back(line);
    };
    service_ = std::make_unique<qh::lb::Service>(config);
    std::string error;
    ASSERT_TRUE(service_->Start(&error)) << error;
    LeaderBoardManager::url = "http://127.0.0.1:" + std::to_string(service_->port()) + "/lb/";
  }

  std::vector<qh::lb::Entry> Board() {
    std::vector<qh::lb::Entry> entries;
    std::string error;
    EXPECT_TRUE(service_->board().List(&entries, &error)) << error;
    return entries;
  }

  void Frames(int n = 1) {
    for (int i = 0; i < n; ++i) qh::FrameLoop::RunFrame(platform_);
  }

  // Starts an add and lets its reply land.
  void Add(const UserData& user) {
    host_->StartCoroutine(LeaderBoardManager::CreateNewHighScore(user));
    Frames(2);
  }

  // Every list a fetch called back with.
  struct Calls {
    std::vector<UserDataListPtr> lists;
  };
  qh::Routine Fetch(std::shared_ptr<Calls> calls) {
    return LeaderBoardManager::GetHighScore([calls](UserDataListPtr list) { calls->lists.push_back(list); });
  }

  std::string Log() const {
    std::string all;
    for (auto& l : log_) all += l + "\n";
    return all;
  }
  bool Logged(std::string_view part) const { return Log().find(part) != std::string::npos; }

  qh::HeadlessPlatform platform_{1.0 / 60};
  fs::path dir_;
  std::unique_ptr<qh::lb::Service> service_;
  std::mutex serviceLogMutex_;
  std::vector<std::string> serviceLog_;
  std::vector<std::string> log_;
  qh::GameObject* hostObject_ = nullptr;
  Host* host_ = nullptr;
  int listener_ = 0;
};

}  // namespace lbtest
