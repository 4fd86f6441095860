// Long games for the replay check, played in this process by the playtest's perfect player
// (it reads the knives' timers) until it reaches a level, then held into the blade: a boss
// level, a revival through a rewarded video, the final stage. Each game's replay, as the
// game recorded it, is played again by the real quickhands executable.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "app/options.h"
#include "app/run_setup.h"
#include "app/bot_player.h"
#include "content/content.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/platform/frame_loop.h"
#include "engine/platform/headless/headless_platform.h"
#include "engine/replay/replay_format.h"
#include "engine/ui/ui_system.h"
#include "game/game_manager.h"
#include "game/game_replays.h"
#include "harness_folder.h"

namespace {

using namespace qh;

struct BotGame {
  const char* what;
  int perfectUntil;  // the level at which the player starts to hold into the blade
  bool revive;       // take the rewarded video at the first cut
  int endsAtLevel;
};

// Plays one game; the replay of its end, or nothing when it did not end in time.
std::optional<GameReplays::Finished> Play(const BotGame& g, unsigned long long seed) {
  World::Get().Reset();
  Time::Reset();
  Input::Reset();
  UISystem::Reset();
  app::Options o;
  o.headless = true;
  o.seed = seed;
  o.network = false;
  o.ads = g.revive ? "fill" : "none";
  o.prefInts = {{"AdsVideoSeconds", 1}};
  app::RunFolders folders;
  std::string error;
  if (!app::PrepareFolders(o, folders, error)) return std::nullopt;
  Random::SeedAll(seed);
  MainThread::SetDeterministic(true);
  app::ApplyLaunchSettings(o);
  std::optional<GameReplays::Finished> finished;
  GameReplays::SetOnFinished([&](const GameReplays::Finished& f) { finished = f; });
  SceneManager::LoadSceneNow("02_AdultMode");
  HeadlessPlatform platform(1.0 / 60.0);
  playtest::Bot perfect;
  perfect.perfect = true;
  playtest::Bot holder;
  holder.holder = true;
  playtest::Player careful(perfect), reckless(holder);
  bool revived = false;
  while (!finished && Time::timeAsDouble() < 900.0) {
    GameManager* gm = GameManager::_instance.get();
    const bool hold = gm && gm->currentLevel >= g.perfectUntil;
    (hold ? reckless : careful).Decide(Time::timeAsDouble(), 1.0 / 60.0);
    FrameLoop::RunFrame(platform);
    // The offer: the finger comes up, and "Revive" is pressed once the panel takes presses.
    if (g.revive && !revived && gm && gm->RevivalPanal && gm->RevivalPanal->activeInHierarchy()) {
      Input::FingerUp(0);
      revived = UISystem::Press("WatchVideoBtn", nullptr);
      if (revived) reckless = playtest::Player(holder);  // it holds again once play goes on
    }
  }
  GameReplays::SetOnFinished(nullptr);
  World::Get().Reset();
  app::CleanUpFolders(folders);
  return finished;
}

class BotReplayTest : public test::HarnessFolderTest {
 protected:
  static void SetUpTestSuite() {
    content::RegisterContent();
    Debug::SetStderr(false);
  }
};

TEST_F(BotReplayTest, LongGamesArePlayedAgainToTheirScore) {
  const BotGame games[] = {
      {"a boss level", 4, false, 4},
      {"a revival by a rewarded video", 5, true, 5},
      {"the final stage", 30, false, 30},
  };
  for (const BotGame& g : games) {
    SCOPED_TRACE(g.what);
    std::optional<GameReplays::Finished> game;
    // Not every seed lets the player through; the first that does is the one checked.
    for (unsigned long long seed = 1; seed <= 6 && !(game && game->level == g.endsAtLevel); ++seed) game = Play(g, seed);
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
