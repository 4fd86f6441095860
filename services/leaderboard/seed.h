#pragma once
// Made-up players for a new board, so a first-time player has others to beat and can
// still earn a place.

#include <cstdint>
#include <string>
#include <vector>

#include "services/leaderboard/store.h"

namespace qh::lb {

class Service;

inline constexpr int kDemoPlayerCount = 40;

// 40 players, half with Chinese names and half with English ones, every name made of
// ASCII letters, ASCII digits and CJK ideographs U+4E00..U+9FA5 only (the game's name
// rule); scores spread from 100 to 5000; countries (in "seconds") spread over 0..65.
// The same seed gives the same players.
std::vector<Entry> DemoPlayers(std::uint32_t seed, std::int64_t date);

// Fills a running service's board with DemoPlayers when, and only when, it is empty.
// Returns how many were inserted (0 for a board that already has entries), -1 on error.
int SeedDemoPlayers(Service& service, std::uint32_t seed = 1, std::string* error = nullptr);

}  // namespace qh::lb
