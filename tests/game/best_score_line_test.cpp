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

// The placed boards carry the line too: a record on the board, a placed score below the
// player's own best, and a cleared game.
TEST_F(BestScoreLineTest, PlacedBoardsShowTheBestOrANewBest) {
  struct Case {
    const char* name;
    int level, best, score;
    const char* line;
  };
  // Ann holds 800 on a board whose 30th entry is 530.
  std::vector<Player> board = {{"A1", 1000, 1}, {"B2", 900, 2}, {"Ann", 800, 7}};
  for (int i = 0; i < 27; ++i) board.push_back({"F" + std::to_string(i + 1), 790 - 10 * i, i});
  Seed(board);
  PlayerPrefs::SetString("LocalUserName", "Ann");
  PlayerPrefs::SetInt("LocalUserScore", 800);
  PlayerPrefs::SetInt("LocalUserCountryID", 7);
  // The record resubmits Ann's entry, so it comes after the score below her best.
  for (const Case& c : {Case{"below own best", 7, 900, 700, "Best: 900"}, Case{"record", 7, 850, 900, "New best!"},
                        Case{"cleared", 30, 100, 3000, "New best!"}, Case{"cleared below best", 30, 5000, 3000, "Best: 5000"}}) {
    SCOPED_TRACE(c.name);
    PlayerPrefs::SetInt(PrefsKeys::UserBestScore, c.best);
    GameManager& g = LoadPlay();
    Frame(2);
    g.currentLevel = c.level;
    g.currentScore = c.score;
    g.Lose();
    Frame(2);
    ASSERT_TRUE(Active(g.SettleAccountsLBUI));
    GameObject* line = Find("LBBestScoreLine");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetComponent<Text>()->text, c.line);
  }
}

// A game that beat the best and a later one that did not, in one scene: the second is
// measured against the best the first stored, whichever board each showed.
TEST_F(BestScoreLineTest, EachGameIsMeasuredAgainstTheBestWhenItBegan) {
  PlayerPrefs::SetInt(PrefsKeys::UserBestScore, 100);
  GameManager& g = LoadPlay();
  Frame(2);
  g.currentScore = 500;
  CutHand();
  Frame(2);
  EXPECT_EQ(Find("BestScoreLine")->GetComponent<Text>()->text, "New best!");
  g.ReStart();
  Frame(2);
  g.currentLevel = 30;
  g.currentScore = 300;
  g.Lose();
  Frame(2);
  EXPECT_EQ(Find("LBBestScoreLine")->GetComponent<Text>()->text, "Best: 500");
}

}  // namespace
}  // namespace qh::test
