#pragma once
// What a benchmark of a game scene stands on: a temp folder with the settings store, the
// packaged data folder, and the real leaderboard service on 127.0.0.1 seeded with the 40
// made-up players; all of it gone when the world is.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "content/content.h"
#include "engine/core/application.h"
#include "engine/core/main_thread.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/net/http.h"
#include "engine/net/network.h"
#include "engine/platform/headless/headless_platform.h"
#include "engine/prefs/player_prefs.h"
#include "leaderboard/leader_board_manager.h"
#include "services/leaderboard/seed.h"
#include "services/leaderboard/server.h"

namespace qh::bench {

struct GameWorld {
  std::filesystem::path dir;
  std::unique_ptr<lb::Service> service;
  HeadlessPlatform platform{1.0 / 60.0};

  // `deterministic`: frames wait for replies, so a fetch lands on a fixed frame.
  explicit GameWorld(bool deterministic) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "qh-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    dir = tmpl;
    World::Get().Reset();
    Time::Reset();
    MainThread::SetDeterministic(deterministic);
    Application::SetPersistentDataPath(dir);
    Application::SetStreamingAssetsPath(std::filesystem::path(QH_SOURCE_DIR) / "content" / "data");
    PlayerPrefs::Open(dir / "settings.sqlite");
    Network::SetOverride(true);
    lb::ServiceConfig config;
    config.data_dir = dir / "board";
    std::filesystem::create_directories(config.data_dir);
    config.log = [](std::string_view) {};
    service = std::make_unique<lb::Service>(config);
    std::string error;
    if (!service->Start(&error)) std::abort();
    lb::SeedDemoPlayers(*service);
    LeaderBoardManager::url = "http://127.0.0.1:" + std::to_string(service->port()) + "/lb/";
    content::RegisterContent();
  }
  ~GameWorld() {
    World::Get().Reset();
    Http::Shutdown();
    service->Stop();
    PlayerPrefs::Close();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  GameWorld(const GameWorld&) = delete;
  GameWorld& operator=(const GameWorld&) = delete;
};

}  // namespace qh::bench
