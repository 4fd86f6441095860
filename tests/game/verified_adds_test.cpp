// A placed score goes with its game's replay when the board says it checks replays, and as
// a plain add when it does not: a real game cut by the knife, the real service on
// 127.0.0.1, and against the verifying one the real quickhands executable doing the check.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/random.h"
#include "engine/input/input.h"
#include "engine/text/base64.h"
#include "profile/prefs_keys.h"
#include "game/game_replays.h"
#include "harness_run.h"
#include "play_fixture.h"

namespace qh::test {
namespace {

class VerifiedAddsTest : public PlayTest {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    // A returning player whose entry has dropped off a board of 30 it now beats.
    PlayerPrefs::SetString("LocalUserName", "Returner");
    PlayerPrefs::SetInt("LocalUserScore", 5);
    PlayerPrefs::SetInt("LocalUserCountryID", 4);
  }
  void VerifyingService() { StartService(0, QuickhandsBinary()); }
  // A game held into the blade from its start.
  GameManager& PlayToTheCut() {
    Random::SetGameSeeds(1);
    GameManager& g = LoadPlay();
    Input::FingerDown(0, {270.0f, 700.0f});
    EXPECT_TRUE(RunUntilTrue([&] { return !g.gameState; }, 20.0)) << "never cut";
    EXPECT_GT(g.currentScore, 0);
    return g;
  }
};

TEST_F(VerifiedAddsTest, ABoardThatDoesNotCheckReplaysGetsAPlainAdd) {
  Seed(Ladder(30, 29, 1));
  GameManager& g = PlayToTheCut();
  ASSERT_FALSE(LeaderBoardManager::boardVerifies);
  ASSERT_NE(GameReplays::Latest(), nullptr) << "the game can be verified";
  ASSERT_TRUE(RunUntilTrue([&] { return OnBoard("Returner") != nullptr; }, 10.0));
  EXPECT_EQ(OnBoard("Returner")->score, g.currentScore);
  EXPECT_FALSE(OnBoard("Returner")->verified);
  EXPECT_TRUE(RunUntilTrue([&] { return Logged("Leaderboard add: OK"); }, 5.0)) << "the reply reaches the game after the commit";
}

TEST_F(VerifiedAddsTest, ABoardThatChecksReplaysGetsTheGameAndListsItVerified) {
  VerifyingService();
  Seed(Ladder(30, 29, 1));
  GameManager& g = PlayToTheCut();
  ASSERT_TRUE(LeaderBoardManager::boardVerifies) << "the board's JSON says verify";
  EXPECT_TRUE(Active(g.VerifiedMarkLB)) << "the result board marks the entry";
  ASSERT_TRUE(RunUntilTrue([&] { return OnBoard("Returner") != nullptr; }, 20.0)) << "never delivered";
  EXPECT_EQ(OnBoard("Returner")->score, g.currentScore);
  EXPECT_TRUE(OnBoard("Returner")->verified);
  EXPECT_TRUE(RunUntilTrue([&] { return Logged("Leaderboard verified add: OK"); }, 5.0));
  // The next fetch hands the mark to the game's own snapshot.
  ASSERT_TRUE(RunUntilTrue(
      [&] {
        for (const UserData& u : *GameManager::_userDatasList)
          if (u.userName == "Returner") return u.verified;
        return false;
      },
      5.0));
}

TEST_F(VerifiedAddsTest, AProofTheBoardRefusesStillPlacesTheScoreAsAPlainAdd) {
  VerifyingService();
  Seed(Ladder(30, 29, 1));
  Random::SetGameSeeds(1);
  GameManager& g = LoadPlay();
  // A score and a cut the game's own rules did not make: the check cannot reproduce them.
  g.currentScore = 50;
  CutHand();
  ASSERT_NE(GameReplays::Latest(), nullptr);
  ASSERT_TRUE(RunUntilTrue([&] { return OnBoard("Returner") != nullptr; }, 20.0)) << "never delivered";
  EXPECT_EQ(OnBoard("Returner")->score, 50);
  EXPECT_FALSE(OnBoard("Returner")->verified);
  EXPECT_TRUE(LoggedContaining("does not reproduce"));
  EXPECT_TRUE(RunUntilTrue([&] { return Logged("Leaderboard add: OK"); }, 5.0));
}

TEST_F(VerifiedAddsTest, AGameWithTheDevelopersNextLevelPressGoesPlain) {
  VerifyingService();
  Seed(Ladder(30, 29, 1));
  Random::SetGameSeeds(1);
  LoadPlay().CheatingMode();
  Input::FingerDown(0, {270.0f, 700.0f});
  ASSERT_TRUE(RunUntilTrue([&] { return OnBoard("Returner") != nullptr; }, 30.0));
  EXPECT_EQ(GameReplays::Latest(), nullptr);
  EXPECT_FALSE(OnBoard("Returner")->verified);
}

TEST_F(VerifiedAddsTest, StoredAddsKeepTheirReplaysUpToAMegabyteTheLowestScoresLosingTheirsFirst) {
  StopService();
  // Five adds kept from earlier runs, each with a replay of 300 kB.
  nlohmann::json stored = nlohmann::json::array();
  std::vector<std::string> replays;
  for (int i = 0; i < 5; ++i) {
    replays.push_back(std::string(300 * 1024, static_cast<char>('a' + i)));
    stored.push_back({{"name", "Kept" + std::to_string(i)},
                      {"score", 100 * (i + 1)},
                      {"country", 1},
                      {"serial", i + 1},
                      {"failures", 0},
                      {"replay", text::Base64Encode(replays.back())}});
  }
  PlayerPrefs::SetString(PrefsKeys::PendingHighScores, stored.dump());
  // A new add stores the list again, within the budget.
  LoadPlay();
  PendingHighScores::Submit(gm(), UserData("Fresh", 50, 2));
  const auto pending = PendingHighScores::Pending();
  ASSERT_EQ(pending.size(), 6u);
  std::size_t total = 0;
  for (const auto& e : pending) {
    total += e.replay.size();
    const int i = e.user.score / 100 - 1;
    if (e.user.userName == "Fresh") continue;
    if (i < 2) {
      EXPECT_TRUE(e.replay.empty()) << e.user.userName << ": the lowest lose theirs";
    } else {
      EXPECT_EQ(e.replay, replays[static_cast<std::size_t>(i)]) << e.user.userName << ": kept whole";
    }
  }
  EXPECT_LE(total, PendingHighScores::kMaxReplayBytes);
}

}  // namespace
}  // namespace qh::test
