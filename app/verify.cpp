// `quickhands --verify FILE`: plays a recorded game again, headless, from a fresh play scene
// with the replay's seed, clock and settings, feeding each frame what the recording says,
// and checks that the game ends in the replay's last frame with the score and level it
// claims. The replay is outside input: every bound is checked before a frame runs.
#include "app/verify.h"

#include <time.h>
#include <sys/resource.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "app/run_setup.h"
#include "content/content.h"
#include "engine/ads/house_network.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/state_hash.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/net/network.h"
#include "engine/platform/frame_loop.h"
#include "engine/platform/headless/headless_platform.h"
#include "engine/platform/platform.h"
#include "engine/prefs/player_prefs.h"
#include "engine/replay/player.h"
#include "engine/replay/replay_format.h"
#include "game/game_manager.h"
#include "game/game_replays.h"
#include "profile/prefs_keys.h"

namespace qh::app {
namespace {

// The platform of a replayed run: the recorded delta times, nothing drawn.
class ReplayPlatform final : public Platform {
 public:
  explicit ReplayPlatform(const replay::Player& player) : player_(player) {}
  bool PollEvents() override { return true; }
  double FrameDelta() override { return player_.Delta(); }
  void Render() override {}
  void Present() override {}
  bool SaveScreenshot(const std::filesystem::path&, std::string* error) override {
    if (error) *error = "a replayed run draws nothing";
    return false;
  }
  bool Deterministic() const override { return true; }

 private:
  const replay::Player& player_;
};

// Frames of no length that start a play scene before a restart is replayed on it.
constexpr int kWarmUpFrames = 2;

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

bool ReadAll(const std::filesystem::path& file, std::string& out, std::string& why) {
  std::istream* in = &std::cin;
  std::ifstream f;
  if (file != "-") {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
      why = "malformed: " + file.string() + " is not a readable file";
      return false;
    }
    f.open(file, std::ios::binary);
    if (!f) {
      why = "malformed: cannot read " + file.string();
      return false;
    }
    in = &f;
  }
  // One byte past the bound is enough to know it is over.
  out.resize(kMaxReplayBytes + 1);
  in->read(out.data(), static_cast<std::streamsize>(out.size()));
  out.resize(static_cast<std::size_t>(in->gcount()));
  if (out.size() > kMaxReplayBytes) {
    why = "out of bounds: the replay is over " + std::to_string(kMaxReplayBytes) + " bytes";
    return false;
  }
  return true;
}

// One line a frame: its index in the replay and its digest in hexadecimal.
bool WriteHashes(const std::filesystem::path& file, const std::vector<std::uint64_t>& hashes) {
  std::ofstream out(file);
  char line[40];
  for (std::size_t i = 0; i < hashes.size(); ++i) {
    std::snprintf(line, sizeof line, "%zu %016llx\n", i, static_cast<unsigned long long>(hashes[i]));
    out << line;
  }
  return static_cast<bool>(out.flush());
}

bool IsPlayScene(const std::string& scene) { return scene == "02_AdultMode" || scene == "03_ChildMode"; }

}  // namespace

std::string CheckBounds(const replay::Replay& r) {
  if (r.start.simulation != GameReplays::kSimulationVersion)
    return "other version: simulation " + std::to_string(r.start.simulation) + ", this game plays " +
           std::to_string(GameReplays::kSimulationVersion);
  if (!IsPlayScene(r.start.scene)) return "out of bounds: scene '" + r.start.scene + "' is no play scene";
  for (const auto& [key, value] : r.start.settings)
    if (!GameReplays::IsReplaySetting(key)) return "out of bounds: setting '" + key + "'";
  if (r.frames.empty()) return "truncated: no frames";
  double seconds = 0.0;
  for (std::size_t i = 0; i < r.frames.size(); ++i) {
    const double dt = r.frames[i].dt;
    if (!std::isfinite(dt) || dt < 0.0 || dt > kMaxFrameDelta)
      return "out of bounds: frame " + std::to_string(i) + "'s delta time " + std::to_string(dt) + " s (at most " +
             std::to_string(kMaxFrameDelta) + ")";
    seconds += dt;
  }
  if (static_cast<double>(r.frames.size()) > kMaxFramesPerSecond * std::max(1.0, seconds))
    return "out of bounds: too many frames (" + std::to_string(r.frames.size()) + " in " + std::to_string(seconds) +
           " s; at most " + std::to_string(static_cast<int>(kMaxFramesPerSecond)) + " a second)";
  return {};
}

VerifyOutcome VerifyReplay(const replay::Replay& r, std::optional<double> cpuLimit,
                           std::vector<std::uint64_t>* frameHashes) {
  VerifyOutcome out;
  if (std::string why = CheckBounds(r); !why.empty()) {
    out.why = why;
    return out;
  }
  const double cpuStart = CpuSeconds();

  // A fresh world: settings in a temporary folder, no service, ads only as recorded.
  Options o;
  o.headless = true;
  RunFolders folders;
  std::string error;
  if (!PrepareFolders(o, folders, error)) {
    out.why = "cannot verify: " + error;
    return out;
  }
  content::RegisterContent();
  // The settings the game recorded: texts, but the hints' count, an integer.
  for (const auto& [key, value] : r.start.settings) {
    if (key != PrefsKeys::HintsLetGoInTime) {
      PlayerPrefs::SetString(key, value);
      continue;
    }
    int n = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (ec == std::errc() && end == value.data() + value.size() && n >= 0) PlayerPrefs::SetInt(key, n);
  }
  Application::ClearArguments();
  Application::SetArgument("headless", "1");
  Network::SetOverride(true);
  Random::SeedAll(r.start.seed);
  Random::SetGameSeeds(r.start.seed);
  MainThread::SetDeterministic(true);
  ads::HouseConfig ads;
  ads.videoLength = r.start.adVideoSeconds;
  ads.interstitialCloseDelay = r.start.adCloseDelay;
  ads::HouseAds::Configure(ads);
  ads::HouseAds::SetReplaying(true);
  GameReplays::SetVerifying(true);

  // A restarted game is replayed as one: on a play scene that has started, restarted at
  // the moment of its frame 0 that the recording says, with its seed.
  const bool restarts = r.start.restart != replay::Start::Restart::None;
  auto restart = [&r] {
    Random::SetGameSeeds(r.start.seed);
    if (GameManager* gm = GameManager::_instance.get()) gm->ReStart();
  };
  replay::Player player(r, restart);
  ReplayPlatform platform(player);
  SceneManager::LoadSceneNow(r.start.scene);
  if (restarts) {
    HeadlessPlatform warmUp(0.0);
    for (int i = 0; i < kWarmUpFrames; ++i) FrameLoop::RunFrame(warmUp);
    if (!GameManager::_instance) {
      out.why = "cannot verify: the play scene did not start";
    }
  }
  FrameLoop::SetFrameObserver([&player](double, bool paused) { player.BeginFrame(paused); });
  FrameLoop::SetInputHook([&player] { player.FeedFrame(); });
  FrameLoop::SetEndOfFrameHook([&player, &r] {
    if (player.frame() == 0) GameReplays::ApplyStart(r.start);
    player.EndFrame();
  });
  FrameLoop::SetAfterPlayHook([&player, &r, &restart] {
    if (player.frame() == 0 && r.start.restart == replay::Start::Restart::AfterPlay) restart();
  });
  Time::SetClock(r.start.time, r.start.unscaledTime, r.start.frame);
  Input::Restore(r.start.input);
  const int lastFrame = r.start.frame + static_cast<int>(r.frames.size());
  while (out.why.empty() && !player.done()) {
    FrameLoop::RunFrame(platform);
    if (frameHashes) frameHashes->push_back(HashWorldState());
    if (!player.divergence().empty()) {
      out.why = "does not reproduce: " + player.divergence();
      break;
    }
    if (auto ended = GameReplays::EndedGame(); ended && !player.done()) {
      out.why = "does not reproduce: the game ended " + std::to_string(lastFrame - ended->frame) +
                " frames before the replay does, with score " + std::to_string(ended->score);
      break;
    }
    if (cpuLimit && CpuSeconds() - cpuStart > *cpuLimit) {
      out.why = "out of bounds: over the CPU time allowed (" + std::to_string(*cpuLimit) + " s)";
      break;
    }
  }
  if (out.why.empty()) {
    const auto ended = GameReplays::EndedGame();
    if (!ended) {
      out.why = "does not reproduce: the game has not ended when the replay does";
    } else if (ended->score != r.claimed.score) {
      out.why = "does not reproduce: score " + std::to_string(ended->score) + ", claimed " +
                std::to_string(r.claimed.score);
    } else if (ended->level != r.claimed.level) {
      out.why = "does not reproduce: level " + std::to_string(ended->level) + ", claimed " +
                std::to_string(r.claimed.level);
    } else if (ended->time - r.start.time != r.claimed.seconds) {
      out.why = "does not reproduce: " + std::to_string(ended->time - r.start.time) + " game seconds, claimed " +
                std::to_string(r.claimed.seconds);
    } else {
      out.verified = true;
      out.score = ended->score;
      out.level = ended->level;
    }
  }

  FrameLoop::SetFrameObserver(nullptr);
  FrameLoop::SetInputHook(nullptr);
  FrameLoop::SetEndOfFrameHook(nullptr);
  FrameLoop::SetAfterPlayHook(nullptr);
  World::Get().Reset();
  ads::HouseAds::SetReplaying(false);
  ads::HouseAds::Reset();
  GameReplays::SetVerifying(false);
  CleanUpFolders(folders);
  return out;
}

int RunVerify(const Options& options) {
  auto refuse = [](const std::string& why) {
    std::fprintf(stdout, "%s\n", why.c_str());
    return 1;
  };
  // The answer is the one line on stdout; the game's log goes only to --log.
  Debug::SetStderr(false);
  if (!options.log.empty() && !Debug::OpenLogFile(options.log)) return refuse("cannot write log file " + options.log.string());
  if (options.cpuLimit) {
    // A hard stop besides the check between frames, for a run that hangs inside one.
    const rlim_t seconds = static_cast<rlim_t>(std::ceil(*options.cpuLimit)) + 1;
    rlimit limit{seconds, seconds + 1};
    setrlimit(RLIMIT_CPU, &limit);
  }
  std::string bytes, why;
  if (!ReadAll(options.verify, bytes, why)) return refuse(why);
  replay::Decoded decoded = replay::Decode(bytes);
  if (decoded.error != replay::DecodeError::None) return refuse(decoded.why);
  std::vector<std::uint64_t> hashes;
  const VerifyOutcome outcome =
      VerifyReplay(decoded.replay, options.cpuLimit, options.stateHashOut.empty() ? nullptr : &hashes);
  if (!options.stateHashOut.empty() && !WriteHashes(options.stateHashOut, hashes))
    return refuse("cannot write " + options.stateHashOut.string());
  if (!outcome.verified) return refuse(outcome.why);
  std::fprintf(stdout, "verified %d %d\n", outcome.score, outcome.level);
  return 0;
}

}  // namespace qh::app
