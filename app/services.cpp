// What a desktop run starts beside the game and stops after it: the built-in leaderboard
// when no address is configured, and the ads network.
#include "app/run_setup.h"
#include "engine/ads/house_network.h"
#include "engine/core/log.h"
#include "leaderboard/embedded_leaderboard.h"

namespace qh::app {

void StartServices(const Options&) {
  std::string error;
  if (!StartEmbeddedLeaderboardIfNeeded(&error)) Debug::LogError(error);
}

void StopServices() {
  ads::HouseAds::Reset();
  StopEmbeddedLeaderboard();
}

}  // namespace qh::app
