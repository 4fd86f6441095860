#include "leaderboard/embedded_leaderboard.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/net/http.h"
#include "leaderboard/leader_board_manager.h"
#include "services/leaderboard/seed.h"
#include "services/leaderboard/server.h"

namespace {

std::unique_ptr<qh::lb::Service> service;

}  // namespace

bool StartEmbeddedLeaderboardIfNeeded(std::string* error) {
  if (service) return true;
  LeaderBoardManager::LoadSettings();
  if (!LeaderBoardManager::url.empty()) return true;

  auto fail = [&](const std::string& why) {
    if (error) *error = "built-in leaderboard: " + why;
    return false;
  };
  const std::filesystem::path dir = qh::Application::persistentDataPath() / "leaderboard";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (!std::filesystem::is_directory(dir)) return fail("cannot make " + dir.string());

  qh::lb::ServiceConfig config;
  config.data_dir = dir;
  config.bind_address = "127.0.0.1";
  config.port = 0;
  // The service checks the very codes the client sends.
  config.private_code = LeaderBoardManager::prvateCode;
  config.public_code = LeaderBoardManager::publicCode;
  config.threads = 4;
  // Its lines carry ports and dates; in the game's log they would make two identical
  // runs differ, so they get a file of their own.
  auto file = std::make_shared<std::ofstream>(dir / "service.log", std::ios::app);
  config.log = [file](std::string_view line) {
    if (*file) *file << line << '\n' << std::flush;
  };

  auto started = std::make_unique<qh::lb::Service>(std::move(config));
  std::string why;
  if (!started->Start(&why)) return fail(why);
  if (qh::lb::SeedDemoPlayers(*started, 1, &why) < 0) {
    started->Stop();
    return fail("cannot seed the board: " + why);
  }
  LeaderBoardManager::url = "http://127.0.0.1:" + std::to_string(started->port()) + "/lb/";
  service = std::move(started);
  qh::Debug::Log("Leaderboard: no service address configured; using the built-in board");
  return true;
}

void StopEmbeddedLeaderboard() {
  if (!service) return;
  // The HTTP client keeps connections to the board open, and the service would wait
  // for them to time out; dropping them ends any request still in flight.
  qh::Http::Shutdown();
  service->Stop();
  service.reset();
  LeaderBoardManager::url.clear();
}

int EmbeddedLeaderboardPort() { return service ? service->port() : 0; }
