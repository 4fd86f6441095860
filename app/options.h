#pragma once
// The harness's command line.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qh::app {

struct TimedFile {
  double time = 0.0;
  std::filesystem::path file;
};

struct Options {
  bool headless = false;
  bool help = false;
  double dt = 1.0 / 60.0;
  bool dtGiven = false;  // --dt on the command line: a window run steps by it too
  std::optional<double> seconds;
  std::optional<long long> frames;
  unsigned long long seed = 1;
  bool seedGiven = false;  // --seed on the command line: every game's seed follows from it
  std::string scene;  // empty: the start scene
  std::filesystem::path input;
  std::filesystem::path log;
  std::filesystem::path dataDir;
  std::string leaderboard;
  std::optional<bool> network;  // --network on|off
  std::string ads;              // fill|fail|none
  bool dev = false;
  bool verbose = false;  // window runs: the whole log on the terminal too
  bool autoplay = false;  // the perfect player holds and lets go (long screenshot runs)
  std::optional<int> startLevel;
  std::vector<TimedFile> dumps;
  std::vector<TimedFile> screenshots;
  std::filesystem::path frameTimes;  // each frame's wall-clock length, for benchmarks
  std::vector<std::filesystem::path> replayOut;  // the k-th finished game's replay goes to the k-th
  std::filesystem::path verify;      // a replay to play again and check ("-": standard input)
  std::optional<double> cpuLimit;    // --verify: CPU seconds the check may take
  std::filesystem::path stateHashOut;  // --verify: each replayed frame's state digest
  std::vector<std::pair<std::string, int>> prefInts;
  std::vector<std::pair<std::string, std::string>> prefTexts;
};

// False with a one-line error for anything it cannot take.
bool ParseOptions(int argc, char** argv, Options& out, std::string& error);
const char* HelpText();

}  // namespace qh::app
