// main() of the browser build: a few of the harness's options come from the page's address
// (?seed=7&scene=02_AdultMode&dev), the frames from the browser's animation frame, and the
// leaderboard from the service that served the page (its settings file is written by the
// page before main runs).
#include <emscripten/emscripten.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/run_setup.h"
#include "content/content.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/platform/frame_loop.h"
#include "engine/platform/web/web_platform.h"
#include "leaderboard/leader_board_manager.h"

namespace {

// clang-format off
// The address's query as command-line words: "?seed=7&dev" -> --seed 7 --dev. Only what
// changes how a run starts is read; nothing in an address may touch the player's stored
// progress or send the board's traffic elsewhere, so every other key is left out.
EM_JS(char*, qh_page_arguments, (), {
  const read = ["scene", "seed", "start-level", "dev"];
  const words = [], ignored = [];
  new URLSearchParams(location.search).forEach(function(value, key) {
    // A value is one word and never a flag of its own.
    if (!read.includes(key) || value.includes("\n") || value.startsWith("-")) {
      ignored.push(key);
      return;
    }
    words.push("--" + key);
    if (key !== "dev") words.push(value);
  });
  if (ignored.length) console.warn("address: ignoring " + ignored.join(", ") + " (the page reads only " + read.join(", ") + ")");
  const text = words.join("\n");
  const bytes = lengthBytesUTF8(text) + 1;
  const p = _malloc(bytes);
  stringToUTF8(text, p, bytes);
  return p;
});

EM_JS(void, qh_page_fail, (const char* message), {
  const text = UTF8ToString(message);
  if (Module.onFail) Module.onFail(text);
});

EM_JS(void, qh_page_first_frame, (), {
  if (Module.onFirstFrame) Module.onFirstFrame();
});
// clang-format on

int Fail(const std::string& message) {
  qh::Debug::LogError(message);
  qh_page_fail(message.c_str());
  return 2;
}

std::unique_ptr<qh::WebPlatform> platform;

}  // namespace

int main() {
  using namespace qh;
  std::vector<std::string> words{"quickhands"};
  char* raw = qh_page_arguments();
  for (std::string_view rest = raw; !rest.empty();) {
    const size_t nl = rest.find('\n');
    words.emplace_back(rest.substr(0, nl));
    rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
  }
  std::free(raw);
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());

  app::Options options;
  std::string error;
  if (!app::ParseOptions(static_cast<int>(argv.size()), argv.data(), options, error)) return Fail(error);

  content::RegisterContent();
  const std::string scene = options.scene.empty() ? content::StartSceneName() : options.scene;
  if (!SceneManager::Exists(scene)) return Fail("unknown scene " + scene);

  // The packaged data is built into the page; the player's folder lives in memory, and
  // the settings store writes through to the browser's storage.
  setenv("QUICKHANDS_CONTENT", "/content/data", 1);
  options.dataDir = "/home/web_user/quickhands";
  options.verbose = true;  // the browser's console is the page's terminal: every line goes there
  app::RunFolders folders;
  if (!app::PrepareFolders(options, folders, error)) return Fail(error);

  Random::SeedAll(options.seed);
  MainThread::SetDeterministic(false);
  app::ApplyLaunchSettings(options);
  LeaderBoardManager::LoadSettings();

  platform = CreateWebPlatform(WebConfig{}, &error);
  if (!platform) return Fail("cannot draw: " + error);

  SceneManager::LoadSceneNow(scene);
  RunOnAnimationFrames([first = true]() mutable {
    FrameLoop::RunFrame(*platform);
    if (first) qh_page_first_frame();
    first = false;
    return !Application::quitRequested();
  });
  return 0;
}
