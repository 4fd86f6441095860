// The game-over board tells the device's best score, and says so when this game beat it.
#include <gtest/gtest.h>

#include "engine/prefs/player_prefs.h"
#include "play_fixture.h"
#include "profile/prefs_keys.h"

namespace qh::test {
namespace {

using BestScoreLineTest = PlayTest;

TEST_F(BestScoreLineTest, TheBoardShowsTheBestOrANewBest) {
  struct Case {
    int best, score;
    const char* line;
  };
  for (const Case& c : {Case{0, 120, "New best!"}, Case{500, 120, "Best: 500"}, Case{120, 120, "Best: 120"},
                        Case{0, 0, "Best: 0"}}) {
    SCOPED_TRACE(c.line);
    PlayerPrefs::SetInt(PrefsKeys::UserBestScore, c.best);
    GameManager& g = LoadPlay();
    Frame(2);
    g.currentScore = c.score;
    CutHand();
    Frame(2);
    GameObject* line = Find("BestScoreLine");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetComponent<Text>()->text, c.line);
  }
}

}  // namespace
}  // namespace qh::test
