// The services a desktop run starts beside the game: the built-in leaderboard when no
// address is configured.
#include "app/run_setup.h"
#include "engine/core/log.h"
#include "leaderboard/embedded_leaderboard.h"

namespace qh::app {

void StartServices(const Options&) {
  std::string error;
  if (!StartEmbeddedLeaderboardIfNeeded(&error)) Debug::LogError(error);
}

void StopServices() { StopEmbeddedLeaderboard(); }

}  // namespace qh::app
