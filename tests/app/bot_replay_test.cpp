// Long games for the replay check, played in this process by the playtest's perfect player
// (it reads the knives' timers) until it reaches a level, then held into the blade: a boss
// level, a revival through a rewarded video, the final stage. Each game's replay, as the
// game recorded it, is played again by the real quickhands executable.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "bench/bot_game.h"
#include "content/content.h"
#include "engine/core/log.h"
#include "harness_folder.h"

namespace {

using namespace qh;

struct Case {
  const char* what;
  int perfectUntil;  // the level at which the player starts to hold into the blade
  bool revive;       // take the rewarded video at the first cut
  int endsAtLevel;
};

class BotReplayTest : public test::HarnessFolderTest {
 protected:
  static void SetUpTestSuite() {
    content::RegisterContent();
    Debug::SetStderr(false);
  }
};

TEST_F(BotReplayTest, LongGamesArePlayedAgainToTheirScore) {
  const Case games[] = {
      {"a boss level", 4, false, 4},
      {"a revival by a rewarded video", 5, true, 5},
      {"the final stage", 30, false, 30},
  };
  for (const Case& g : games) {
    SCOPED_TRACE(g.what);
    std::optional<GameReplays::Finished> game;
    // Not every seed lets the player through; the first that does is the one checked.
    playtest::BotGame bot;
    bot.holdFrom = g.perfectUntil;
    bot.revive = g.revive;
    for (unsigned long long seed = 1; seed <= 6 && !(game && game->level == g.endsAtLevel); ++seed)
      game = playtest::PlayBotGame(bot, seed).finished;
    ASSERT_TRUE(game && game->level == g.endsAtLevel) << "no game reached level " << g.endsAtLevel;
    ASSERT_TRUE(game->verifiable);
    const std::filesystem::path file = dir_ / "bot.qhr";
    std::ofstream(file, std::ios::binary) << game->bytes;
    ASSERT_EQ(Run("--verify " + file.string()), 0) << Read(dir_ / "out.txt");
    EXPECT_EQ(Read(dir_ / "out.txt"),
              "verified " + std::to_string(game->score) + " " + std::to_string(game->level) + "\n");
  }
}

}  // namespace
