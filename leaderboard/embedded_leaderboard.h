#pragma once
// The game's own leaderboard: when no service address is configured, the leaderboard
// service runs inside the game on a free loopback port, keeping its board in the
// player's data folder, so rankings work without any hosting.
#include <string>

// Loads the leaderboard settings; when they give no address, starts the built-in
// service (first start: seeded with made-up players) and points the client at it.
// False with *error when the service cannot start; the client then has no address.
bool StartEmbeddedLeaderboardIfNeeded(std::string* error);
// Stops the built-in service, if it runs, and forgets its address. Safe to call always.
void StopEmbeddedLeaderboard();
// The port of the running built-in service, 0 when none runs.
int EmbeddedLeaderboardPort();
