#pragma once
// A whole game played in this process by the playtest's players and recorded as the game
// records it: the perfect player until a level, then a hold into the blade; with
// `revive`, the rewarded video taken at the first cut. The replay tests and the builds'
// comparison (bench/cross_platform_games.cpp) play their games through it.
#include <optional>
#include <string>
#include <utility>

#include "app/bot_player.h"
#include "app/options.h"
#include "app/run_setup.h"
#include "engine/core/main_thread.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/platform/frame_loop.h"
#include "engine/platform/headless/headless_platform.h"
#include "engine/replay/recorder.h"
#include "engine/replay/replay_format.h"
#include "engine/ui/ui_system.h"
#include "game/game_manager.h"
#include "game/game_replays.h"

namespace qh::playtest {

struct BotGame {
  int holdFrom = 1;      // the level at which the player starts to hold into the blade
  bool revive = false;   // take the rewarded video at the first cut
  std::string scene = "02_AdultMode";
  std::string hand;      // the hand setting; empty: the default one
  double limit = 900.0;  // game seconds after which the run stops
};

struct BotGameResult {
  std::optional<GameReplays::Finished> finished;  // the game's end, when it came in time
  std::string cut;                                // else the replay up to the limit
};

inline BotGameResult PlayBotGame(const BotGame& g, unsigned long long seed) {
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
  if (!g.hand.empty()) o.prefTexts = {{"handPrefab", g.hand}};
  app::RunFolders folders;
  std::string error;
  if (!app::PrepareFolders(o, folders, error)) return {};
  Random::SeedAll(seed);
  MainThread::SetDeterministic(true);
  app::ApplyLaunchSettings(o);
  BotGameResult out;
  GameReplays::SetOnFinished([&](const GameReplays::Finished& f) { out.finished = f; });
  SceneManager::LoadSceneNow(g.scene);
  HeadlessPlatform platform(1.0 / 60.0);
  Bot perfect;
  perfect.perfect = true;
  Bot holder;
  holder.holder = true;
  Player careful(perfect), reckless(holder);
  bool revived = false;
  while (!out.finished && Time::timeAsDouble() < g.limit) {
    GameManager* gm = GameManager::_instance.get();
    const bool hold = gm && gm->currentLevel >= g.holdFrom;
    (hold ? reckless : careful).Decide(Time::timeAsDouble(), 1.0 / 60.0);
    FrameLoop::RunFrame(platform);
    // The offer: the finger comes up, and "Revive" is pressed once the panel takes presses.
    if (g.revive && !revived && gm && gm->RevivalPanal && gm->RevivalPanal->activeInHierarchy()) {
      Input::FingerUp(0);
      revived = UISystem::Press("WatchVideoBtn", nullptr);
      if (revived) reckless = Player(holder);  // it holds again once play goes on
    }
  }
  GameReplays::SetOnFinished(nullptr);
  if (!out.finished) out.cut = replay::Encode(replay::Recorder::Finish({0, 0, Time::timeAsDouble()}));
  World::Get().Reset();
  app::CleanUpFolders(folders);
  return out;
}

}  // namespace qh::playtest
