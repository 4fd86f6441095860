// Writes the scripted games that the desktop and browser builds are compared on: for each
// seed, a game played by the playtest's perfect player until a level that the seed picks,
// then held into the blade; odd seeds take the rewarded video at the first cut, every
// fourth plays the child mode, and the hand goes through the shop's hands in turn. A
// game still running at the time limit is cut there (its replay plays every frame and then
// finds no end). `bench/cross_platform.sh` plays each one again on both builds.
//   bench_cross_platform_games OUT_DIR [--games N] [--seconds S]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "app/bot_player.h"
#include "app/options.h"
#include "app/run_setup.h"
#include "content/content.h"
#include "content/gen/hands.h"
#include "engine/core/log.h"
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

namespace {

using namespace qh;

// The replay's bytes and whether the game ended inside the limit.
std::pair<std::string, bool> PlayGame(unsigned long long seed, double limit) {
  World::Get().Reset();
  Time::Reset();
  Input::Reset();
  UISystem::Reset();
  const bool revive = seed % 2 == 1;
  const int perfectUntil = 1 + static_cast<int>(seed % 7);
  app::Options o;
  o.headless = true;
  o.seed = seed;
  o.network = false;
  o.ads = revive ? "fill" : "none";
  o.prefInts = {{"AdsVideoSeconds", 1}};
  const std::vector<std::string> hands = gen::HandNames();
  o.prefTexts = {{"handPrefab", hands[seed % hands.size()]}};
  app::RunFolders folders;
  std::string error;
  if (!app::PrepareFolders(o, folders, error)) return {};
  Random::SeedAll(seed);
  MainThread::SetDeterministic(true);
  app::ApplyLaunchSettings(o);
  std::optional<std::string> finished;
  GameReplays::SetOnFinished([&](const GameReplays::Finished& f) { finished = f.bytes; });
  SceneManager::LoadSceneNow(seed % 4 == 0 ? "03_ChildMode" : "02_AdultMode");
  HeadlessPlatform platform(1.0 / 60.0);
  playtest::Bot perfect;
  perfect.perfect = true;
  playtest::Bot holder;
  holder.holder = true;
  playtest::Player careful(perfect), reckless(holder);
  bool revived = false;
  while (!finished && Time::timeAsDouble() < limit) {
    GameManager* gm = GameManager::_instance.get();
    const bool hold = gm && gm->currentLevel >= perfectUntil;
    (hold ? reckless : careful).Decide(Time::timeAsDouble(), 1.0 / 60.0);
    FrameLoop::RunFrame(platform);
    if (revive && !revived && gm && gm->RevivalPanal && gm->RevivalPanal->activeInHierarchy()) {
      Input::FingerUp(0);
      revived = UISystem::Press("WatchVideoBtn", nullptr);
      if (revived) reckless = playtest::Player(holder);
    }
  }
  GameReplays::SetOnFinished(nullptr);
  const bool ended = finished.has_value();
  std::string bytes = ended ? *finished : replay::Encode(replay::Recorder::Finish({0, 0, Time::timeAsDouble()}));
  World::Get().Reset();
  app::CleanUpFolders(folders);
  return {bytes, ended};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_cross_platform_games OUT_DIR [--games N] [--seconds S]\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  int games = 20;
  double seconds = 60.0;
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--games") games = std::atoi(argv[i + 1]);
    if (a == "--seconds") seconds = std::atof(argv[i + 1]);
  }
  std::filesystem::create_directories(out);
  content::RegisterContent();
  Debug::SetStderr(false);
  for (int seed = 1; seed <= games; ++seed) {
    auto [bytes, ended] = PlayGame(static_cast<unsigned long long>(seed), seconds);
    if (bytes.empty()) return 1;
    const auto file = out / ("seed-" + std::to_string(seed) + ".qhr");
    std::ofstream(file, std::ios::binary) << bytes;
    std::printf("%s %s %zu bytes\n", file.c_str(), ended ? "ended" : "cut", bytes.size());
  }
  return 0;
}
