// When "Play again" shows an interstitial: a table of runs of games, by their lengths.
#include <gtest/gtest.h>

#include <vector>

#include "ads/interstitial_pacing.h"

namespace {

TEST(InterstitialPacing, AdsComeOnlyAfterLongGamesAndSpacedOut) {
  struct Case {
    const char* what;
    std::vector<double> games;  // seconds of each game, in order
    std::vector<bool> shown;    // after each game
  };
  const std::vector<Case> cases = {
      {"the first game of a start, however long", {300}, {false}},
      {"short games never", {10, 10, 10, 10, 10, 10}, {false, false, false, false, false, false}},
      {"the third long game", {60, 60, 60}, {false, false, true}},
      {"then three more games", {60, 60, 60, 60, 60, 60}, {false, false, true, false, false, true}},
      {"two minutes of play between", {45, 45, 35, 35, 35, 35}, {false, false, true, false, false, false}},
      {"a short third game waits for a long one", {90, 90, 5, 40}, {false, false, false, true}},
      {"play time counts across short games", {30, 29, 29, 29, 31}, {false, false, false, false, true}},
  };
  for (const Case& c : cases) {
    InterstitialPacing pacing;
    for (size_t i = 0; i < c.games.size(); ++i) {
      pacing.GameEnded(c.games[i]);
      EXPECT_EQ(pacing.TakeTurn(), c.shown[i]) << c.what << ", after game " << i + 1;
    }
  }
}

}  // namespace
