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

#include "bench/bot_game.h"
#include "content/content.h"
#include "content/gen/hands.h"
#include "engine/core/log.h"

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
  qh::content::RegisterContent();
  qh::Debug::SetStderr(false);
  const std::vector<std::string> hands = qh::gen::HandNames();
  for (int seed = 1; seed <= games; ++seed) {
    qh::playtest::BotGame g;
    g.holdFrom = 1 + seed % 7;
    g.revive = seed % 2 == 1;
    g.scene = seed % 4 == 0 ? "03_ChildMode" : "02_AdultMode";
    g.hand = hands[static_cast<std::size_t>(seed) % hands.size()];
    g.limit = seconds;
    const qh::playtest::BotGameResult r = qh::playtest::PlayBotGame(g, static_cast<unsigned long long>(seed));
    const bool ended = r.finished.has_value();
    const std::string& bytes = ended ? r.finished->bytes : r.cut;
    if (bytes.empty()) return 1;
    const auto file = out / ("seed-" + std::to_string(seed) + ".qhr");
    std::ofstream(file, std::ios::binary) << bytes;
    std::printf("%s %s %zu bytes\n", file.c_str(), ended ? "ended" : "cut", bytes.size());
  }
  return 0;
}
