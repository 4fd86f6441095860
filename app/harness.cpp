/*
 * Carries a run from the command line to its exit status. RunHarness checks the options, input
 * script, scene name and output files before it opens a platform, then sets seeds and settings,
 * installs the frame hooks, loads the first scene and runs frames until one of the stop tests
 * holds. The hooks and the replay callback work on locals of RunHarness by reference, so input,
 * bot, dumps and screenshots share one run clock. Shutdown follows a fixed order, with the logs
 * closed near the end so that earlier steps can still write to them.
 */
#include "app/harness.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

#include "app/bot_player.h"
#include "app/input_script.h"
#include "app/options.h"
#include "app/run_setup.h"
#include "app/verify.h"
#include "content/content.h"
#include "content/scenes/scenes.h"
#include "engine/core/application.h"
#include "engine/core/dump.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/platform/frame_loop.h"
#include "engine/text/json.h"
#include "engine/platform/headless/headless_platform.h"
#include "engine/platform/sdl/window_platform.h"
#include "game/game_replays.h"

namespace qh::app {
namespace {

constexpr std::chrono::seconds kHeadlessWaitBudget{5};

// Gives back the refusal status itself, so a failed check can report and leave in one return
// statement.
int Refuse(const std::string& message) {
  std::fprintf(stderr, "quickhands: %s\n", message.c_str());
  return 2;
}

// Dumps and screenshots fall due at the first frame whose time reaches theirs.
class TimedOutputs {
 public:
  // Takes the lists by value because entries are erased once handled; the copies in Options stay
  // whole. The platform is only referenced, so it must still exist at the last ScreenshotsDue
  // call.
  TimedOutputs(std::vector<TimedFile> dumps, std::vector<TimedFile> shots, Platform& platform)
      : dumps_(std::move(dumps)), shots_(std::move(shots)), platform_(platform) {}

  void DumpsDue(double now) {
    for (auto it = dumps_.begin(); it != dumps_.end();) {
      if (it->time > now + 1e-9) {
        ++it;
        continue;
      }
      std::ofstream out(it->file, std::ios::trunc);
      if (out) {
        out << text::DumpJson(DumpWorld(), 1) << '\n';
      } else {
        // The entry is erased below even when the write fails, so the error is logged once instead
        // of on each later frame, and ReportMissed does not list it.
        Debug::LogError("cannot write dump " + it->file.string());
      }
      it = dumps_.erase(it);
    }
  }

  // A screenshot is due after the frame that ends at `now`.
  bool ShotDue(double now) const {
    // Must use the same test as ScreenshotsDue: this one decides whether the platform is asked to
    // keep the frame, that one saves it once the frame has run.
    for (const TimedFile& s : shots_)
      if (s.time <= now + 1e-9) return true;
    return false;
  }

  void ScreenshotsDue(double now) {
    for (auto it = shots_.begin(); it != shots_.end();) {
      if (it->time > now + 1e-9) {
        ++it;
        continue;
      }
      std::string error;
      if (!platform_.SaveScreenshot(it->file, &error)) Debug::LogError("screenshot " + it->file.string() + ": " + error);
      it = shots_.erase(it);
    }
  }

  // What the run ended before: said on exit, since a file that never appears is
  // otherwise a silent mystery.
  void ReportMissed(double endedAt) const {
    // Entries still in the lists are the ones that never fell due, since handled ones were erased.
    // The pairs hold pointers, so the lists are not copied.
    for (const auto& [flag, list] : {std::pair{"--dump", &dumps_}, {"--screenshot", &shots_}})
      for (const TimedFile& f : *list)
        Debug::LogWarning(std::string(flag) + " " + FormatSeconds(f.time) + " (" + f.file.string() +
                          "): the run ended at " + FormatSeconds(endedAt) + " s, before that time; nothing written");
  }

 private:
  static std::string FormatSeconds(double s) {
    char buf[32];
    // %g drops trailing zeros, so 0.5 reads as "0.5" and not "0.500000".
    std::snprintf(buf, sizeof buf, "%g", s);
    return buf;
  }
  std::vector<TimedFile> dumps_;
  std::vector<TimedFile> shots_;
  Platform& platform_;
};

}  // namespace

int RunHarness(int argc, char** argv) {
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, options, error)) return Refuse(error);
  // Reached only when the whole command line parsed, so --help next to an unknown option is still
  // refused.
  if (options.help) {
    std::fputs(HelpText(), stdout);
    std::fputs("\nScenes (--scene NAME):\n", stdout);
    for (const content::SceneSummary& s : content::SceneSummaries())
      std::fprintf(stdout, "  %-30s %s\n", s.name.c_str(), s.about.c_str());
    return 0;
  }

  if (!options.verify.empty()) return RunVerify(options);

  std::vector<ScriptEvent> script;
  if (!options.input.empty() && !LoadInputScript(options.input, script, error)) return Refuse(error);

  // Content is registered before the scene name is looked up, and a misspelt --scene is refused
  // before any folder is made.
  content::RegisterContent();
  const std::string scene = options.scene.empty() ? content::StartSceneName() : options.scene;
  if (!SceneManager::Exists(scene)) return Refuse("unknown scene " + scene);

  if (!options.log.empty() && !Debug::OpenLogFile(options.log)) return Refuse("cannot write log file " + options.log.string());

  // Frame lengths, for the start-up benchmarks: the first counts from the scene load.
  std::ofstream frameTimes;
  if (!options.frameTimes.empty()) {
    frameTimes.open(options.frameTimes, std::ios::trunc);
    if (!frameTimes) return Refuse("cannot write frame times to " + options.frameTimes.string());
  }
  // Kept in memory and written after the loop, so that writing the file does not lengthen the
  // frames being measured.
  std::vector<double> frameMs;

  RunFolders folders;
  // Must come before ApplyLaunchSettings, which writes to the settings store opened here.
  if (!PrepareFolders(options, folders, error)) return Refuse(error);

  Random::SeedAll(options.seed);
  MainThread::SetDeterministic(options.headless);
  // A slow service must not stretch a headless run without end; replies in time still
  // land on their fixed frames.
  if (options.headless) MainThread::SetWaitBudget(kHeadlessWaitBudget);
  ApplyLaunchSettings(options);

  std::unique_ptr<Platform> platform;
  if (options.headless) {
    platform = std::make_unique<HeadlessPlatform>(options.dt);
  } else {
    content::BakeAheadFor(scene);
    WindowConfig window;
    if (options.dtGiven) {
      // Game time by the step, not the clock: frames come as fast as they are drawn.
      window.fixedStep = options.dt;
      window.vsync = false;
      window.maxFps = 0.0;
    }
    platform = CreateWindowPlatform(window, &error);
    if (!platform) return Refuse("cannot open a window: " + error + " (try --headless)");
  }

  InputScriptPlayer player(std::move(script));
  std::optional<playtest::Player> bot;
  if (options.autoplay) bot.emplace(playtest::Bot{.perfect = true});
  double lastFrameTime = 0.0;  // the bot decides on the world as the last frame left it
  TimedOutputs outputs(options.dumps, options.screenshots, *platform);
  // Scripted input goes in before the bot decides. The bot is given lastFrameTime before it is
  // replaced, so it sees the previous frame's time, and 0 on the first. Due times use the unscaled
  // clock, while the bot's time is game time.
  FrameLoop::SetInputHook([&player, &bot, &lastFrameTime, &outputs, &platform] {
    player.ApplyDue(Time::unscaledTime());
    if (bot) bot->Decide(lastFrameTime, Time::unscaledDeltaTime());
    lastFrameTime = Time::timeAsDouble();
    if (outputs.ShotDue(Time::unscaledTime())) platform->KeepFrame();
  });
  FrameLoop::SetEndOfFrameHook([&outputs] { outputs.DumpsDue(Time::unscaledTime()); });

  // Finished games' replays, in order, each written as soon as its game ends.
  std::size_t replaysWritten = 0;
  if (!options.replayOut.empty())
    GameReplays::SetOnFinished([&options, &replaysWritten](const GameReplays::Finished& game) {
      // With two --replay-out files, a third finished game is ignored.
      if (replaysWritten >= options.replayOut.size()) return;
      // The index moves on before the write, so a file that fails does not shift the next game's
      // replay into its place.
      const std::filesystem::path& file = options.replayOut[replaysWritten++];
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      out.write(game.bytes.data(), static_cast<std::streamsize>(game.bytes.size()));
      // A stream that could not be opened fails the write as well, so this one test covers both.
      if (!out) Debug::LogError("cannot write the replay to " + file.string());
    });

  StartServices(options);
  auto frameStart = std::chrono::steady_clock::now();
  SceneManager::LoadSceneNow(scene);

  // Headless runs must end by themselves; a window runs until it is closed.
  std::optional<double> seconds = options.seconds;
  if (options.headless && !seconds && !options.frames) seconds = 10.0;
  // Zero for a window on the real clock, where the length of the next frame is not known
  // beforehand.
  const double step = options.headless || options.dtGiven ? options.dt : 0.0;
  while (true) {
    const bool keepRunning = FrameLoop::RunFrame(*platform);
    outputs.ScreenshotsDue(Time::unscaledTime());
    // Measured after the screenshots, so the time spent saving one counts towards that frame.
    if (frameTimes.is_open()) {
      const auto now = std::chrono::steady_clock::now();
      frameMs.push_back(std::chrono::duration<double, std::milli>(now - frameStart).count());
      frameStart = now;
    }
    if (!keepRunning || Application::quitRequested()) break;
    if (options.frames && Time::frameCount() >= *options.frames) break;
    // Stops when one more step would pass the limit. With --headless, --seconds 1 and --dt 0.25,
    // the run goes on at 0.75, since 1.0 is not past the limit, and stops at 1.0, since 1.25 is.
    if (seconds && Time::unscaledTime() + std::max(step, 1e-9) > *seconds + 1e-9) break;
  }

  outputs.ReportMissed(Time::unscaledTime());
  for (double ms : frameMs) frameTimes << ms << '\n';
  frameTimes.close();

  // The callback refers to locals of this function, so it is dropped first. The world is reset
  // while services and platform still exist, and the folders go only after both have ended.
  GameReplays::SetOnFinished(nullptr);
  World::Get().Reset();
  StopServices();
  platform.reset();
  CleanUpFolders(folders);
  Debug::CloseLogFiles();
  Debug::SetStderrLevel(Debug::Level::Info);
  return 0;
}

}  // namespace qh::app
