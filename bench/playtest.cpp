// The playtest bot: plays one level of the real play scene headless, many seeded games,
// and says how many it cleared. Two players:
//   --bot-reaction S   holds the finger, lets go S seconds after a knife starts its
//                      wind-up, touches again S seconds after every blade is back at rest;
//   --bot-perfect      reads each knife's timer and the hand's streak, and holds only
//                      while a release would still bring the hand home before a cut;
//   --bot-holder       presses and never lets go. It must be cut by the first strike
//                      that begins after its first grab; a strike it lives through is
//                      counted as "missed".
// Every other flag is the harness's (--start-level N, --seed S, --scene, --dt, --seconds
// as the time limit of a game); games use seeds S, S+1, ... Prints one line:
//   RESULT level=N bot=NAME games=G cleared=C cut=K timeout=T missed=M seconds=MEAN
// Run with --benchmark_* flags (as `make bench` does) it times one bot game instead.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "actors/hand_controller.h"
#include "actors/knife_ai.h"
#include "app/options.h"
#include "app/run_setup.h"
#include "app/bot_player.h"
#include "bench/strike_judge.h"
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
#include "game/game_manager.h"

namespace {

using namespace qh;

using playtest::Bot;
using playtest::Player;

enum class Outcome { Cleared, Cut, Timeout, Missed };

struct GameSetup {
  app::Options options;
  std::filesystem::path dataDir;
};

Outcome PlayGame(const GameSetup& setup, const Bot& bot, unsigned long long seed, double& seconds) {
  World::Get().Reset();
  Time::Reset();
  Input::Reset();
  app::Options o = setup.options;
  o.seed = seed;
  app::RunFolders folders;
  std::string error;
  if (!app::PrepareFolders(o, folders, error)) {
    std::fprintf(stderr, "playtest: %s\n", error.c_str());
    std::exit(2);
  }
  // Level N is entered the way a player enters it: from level N-1 through the level
  // change, so it brings its own knife (or its boss and the boss's copy).
  const int startLevel = o.startLevel.value_or(0);
  if (startLevel > 0) o.startLevel = startLevel - 1;
  Random::SeedAll(seed);
  MainThread::SetDeterministic(true);
  app::ApplyLaunchSettings(o);
  SceneManager::LoadSceneNow(o.scene);

  HeadlessPlatform platform(o.dt);
  if (startLevel > 0) {
    FrameLoop::RunFrame(platform);
    GameManager* gm = GameManager::_instance.get();
    if (!gm) return Outcome::Timeout;
    gm->CheatingMode();
    bool stopped = false;
    while (Time::timeAsDouble() < 30.0) {
      FrameLoop::RunFrame(platform);
      stopped = stopped || !gm->gameState;
      if (stopped && gm->gameState && gm->currentLevel == startLevel) break;
    }
  }
  Player player(bot);
  playtest::StrikeJudge judge;
  const double begin = Time::timeAsDouble();
  const double limit = begin + o.seconds.value_or(300.0);
  Outcome outcome = Outcome::Timeout;
  while (Time::timeAsDouble() < limit) {
    player.Decide(Time::timeAsDouble(), o.dt);
    FrameLoop::RunFrame(platform);
    GameManager* gm = GameManager::_instance.get();
    HandController* hand = HandController::_insdence.get();
    if (!gm || !hand) continue;
    if (gm->currentLevel > startLevel) {
      outcome = Outcome::Cleared;
      break;
    }
    const std::string state = hand->HandAnimator->GetCurrentAnimatorStateInfo(0).name;
    if (state == "HandCutOff" || state == "HandCutOffIdle") {
      outcome = Outcome::Cut;
      break;
    }
    if (bot.holder) {
      judge.Observe(*hand);
      if (judge.missed()) {
        outcome = Outcome::Missed;
        break;
      }
    }
  }
  seconds = Time::timeAsDouble() - begin;
  World::Get().Reset();
  app::CleanUpFolders(folders);
  return outcome;
}

GameSetup DefaultSetup() {
  GameSetup s;
  s.options.headless = true;
  s.options.scene = "02_AdultMode";
  s.options.network = false;  // no leaderboard traffic: a lost game shows the plain board
  s.options.ads = "none";     // a cut always ends the game: no revival
  return s;
}

void BM_BotGame(benchmark::State& state) {
  content::RegisterContent();
  Debug::SetStderr(false);
  GameSetup setup = DefaultSetup();
  setup.options.startLevel = 0;
  Bot bot;
  bot.perfect = true;
  unsigned long long seed = 1;
  double frames = 0;
  for (auto _ : state) {
    double seconds = 0;
    PlayGame(setup, bot, seed++, seconds);
    frames += seconds / setup.options.dt;
  }
  state.counters["frames/s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BotGame)->Unit(benchmark::kMillisecond);

int Usage(const char* why) {
  std::fprintf(stderr,
               "playtest: %s\nusage: bench_playtest (--bot-reaction SECONDS | --bot-perfect | --bot-holder) [--games N] "
               "[--start-level N] [--seed S] [--scene NAME] [--dt S] [--seconds LIMIT]\n",
               why);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]).rfind("--benchmark", 0) == 0) {
      benchmark::Initialize(&argc, argv);
      benchmark::RunSpecifiedBenchmarks();
      benchmark::Shutdown();
      return 0;
    }
  }

  Bot bot;
  bool chosen = false;
  int games = 20;
  std::vector<char*> rest{argv[0]};
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (a == "--bot-perfect") {
      bot.perfect = chosen = true;
    } else if (a == "--bot-holder") {
      bot.holder = chosen = true;
    } else if (a == "--bot-reaction") {
      const char* v = value();
      if (!v) return Usage("--bot-reaction needs seconds");
      bot.reaction = std::atof(v);
      chosen = true;
    } else if (a == "--games") {
      const char* v = value();
      games = v ? std::atoi(v) : 0;
      if (games <= 0) return Usage("--games needs a positive count");
    } else {
      rest.push_back(argv[i]);
    }
  }
  if (!chosen) return Usage("choose a player");

  GameSetup setup = DefaultSetup();
  std::string error;
  app::Options parsed;
  if (!app::ParseOptions(static_cast<int>(rest.size()), rest.data(), parsed, error)) return Usage(error.c_str());
  setup.options.startLevel = parsed.startLevel.value_or(0);
  setup.options.seed = parsed.seed;
  setup.options.dt = parsed.dt;
  setup.options.seconds = parsed.seconds;
  if (!parsed.scene.empty()) setup.options.scene = parsed.scene;

  content::RegisterContent();
  if (!SceneManager::Exists(setup.options.scene)) return Usage(("unknown scene " + setup.options.scene).c_str());
  Debug::SetStderr(std::getenv("QH_PLAYTEST_TRACE") != nullptr);

  int cleared = 0, cut = 0, timeout = 0, missed = 0;
  double total = 0;
  for (int g = 0; g < games; ++g) {
    double seconds = 0;
    switch (PlayGame(setup, bot, setup.options.seed + static_cast<unsigned long long>(g), seconds)) {
      case Outcome::Cleared: ++cleared; break;
      case Outcome::Cut: ++cut; break;
      case Outcome::Timeout: ++timeout; break;
      case Outcome::Missed: ++missed; break;
    }
    total += seconds;
  }
  std::printf("RESULT level=%d bot=%s games=%d cleared=%d cut=%d timeout=%d missed=%d seconds=%.1f\n",
              *setup.options.startLevel, bot.Name().c_str(), games, cleared, cut, timeout, missed, total / games);
  return 0;
}
