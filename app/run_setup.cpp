/*
 * Chooses a run's folders, opens its settings store and passes the launch options to the engine.
 * PrepareFolders has to run first, because ApplyLaunchSettings writes to the store and
 * ConfigureAds reads it back. CleanUpFolders closes the store and deletes only a folder that was
 * made for the run.
 */
#include "app/run_setup.h"

#include <cstdlib>
#include <system_error>
#include <unistd.h>

#include "engine/ads/house_network.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/net/network.h"
#include "engine/platform/player_log.h"
#include "engine/prefs/player_prefs.h"

namespace qh::app {
namespace {

std::filesystem::path DefaultUserFolder() {
  // A variable that is set but empty counts as unset, here and for HOME. The working directory is
  // the last resort.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "quickhands";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "quickhands";
  return std::filesystem::current_path() / "quickhands-data";
}

std::filesystem::path PackagedDataFolder() {
  // Taken as given, without a check that the folder exists.
  if (const char* env = std::getenv("QUICKHANDS_CONTENT"); env && *env) return env;
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    // Two levels up from the program: /usr/bin/quickhands looks in /usr/share/quickhands/data. If
    // that is no directory, or the link cannot be read, the source tree's data is used.
    const auto installed = exe.parent_path().parent_path() / "share" / "quickhands" / "data";
    if (std::filesystem::is_directory(installed, ec)) return installed;
  }
  return std::filesystem::path(QH_SOURCE_DIR) / "content" / "data";
}

}  // namespace

bool PrepareFolders(const Options& options, RunFolders& out, std::string& error) {
  std::error_code ec;
  if (!options.dataDir.empty()) {
    out.data = options.dataDir;
  } else if (options.headless) {
    std::string tmpl = (std::filesystem::temp_directory_path(ec) / "quickhands-XXXXXX").string();
    // mkdtemp replaces the X's in place, so afterwards tmpl holds the real folder name.
    if (!mkdtemp(tmpl.data())) {
      error = "cannot make a temporary data folder";
      return false;
    }
    out.data = tmpl;
    out.temporary = true;
  } else {
    out.data = DefaultUserFolder();
  }
  std::filesystem::create_directories(out.data, ec);
  // Only the outcome counts, so the error code from creating the folder is not looked at.
  if (!std::filesystem::is_directory(out.data)) {
    error = "cannot use data folder " + out.data.string();
    return false;
  }
  if (!options.headless) PlayerLog::Start(out.data, options.verbose);
  Application::SetPersistentDataPath(out.data);
  Application::SetStreamingAssetsPath(PackagedDataFolder());
  PlayerPrefs::Open(out.data / "settings.sqlite");
  return true;
}

void CleanUpFolders(const RunFolders& folders) {
  PlayerPrefs::Close();
  // A folder named with --data-dir is kept even after a headless run, since only the mkdtemp
  // branch sets this flag. The store is closed first because its file lies inside the folder.
  if (!folders.temporary) return;
  std::error_code ec;
  std::filesystem::remove_all(folders.data, ec);
}

void ApplyLaunchSettings(const Options& o) {
  Application::ClearArguments();
  if (o.dev) Application::SetArgument("dev", "1");
  if (o.autoplay) Application::SetArgument("autoplay", "1");
  if (o.startLevel) Application::SetArgument("start-level", std::to_string(*o.startLevel));
  if (!o.leaderboard.empty()) Application::SetArgument("leaderboard", o.leaderboard);
  if (o.network) Application::SetArgument("network", *o.network ? "on" : "off");
  if (o.headless) Application::SetArgument("headless", "1");
  // An explicit --network wins; otherwise a headless run counts as online and a window run gets no
  // override.
  Network::SetOverride(o.network ? o.network : (o.headless ? std::optional<bool>(true) : std::nullopt));
  // A run that must repeat gives every game a seed that follows from --seed; a player's
  // games each get a fresh one.
  Random::SetGameSeeds(o.headless || o.seedGiven ? std::optional<std::uint64_t>(o.seed) : std::nullopt);
  // Written before ConfigureAds, which reads its settings from the store, so --pref-int can change
  // them for this run.
  for (const auto& [key, value] : o.prefInts) PlayerPrefs::SetInt(key, value);
  for (const auto& [key, value] : o.prefTexts) PlayerPrefs::SetString(key, value);
  ConfigureAds(o);
}

// The house network's knobs live in the settings store, so a run sets them with --pref-int.
void ConfigureAds(const Options& o) {
  // A value out of range is replaced by the default, not moved to the nearest limit: a fill
  // percentage of 150 becomes 90, not 100.
  auto setting = [](const char* key, int fallback, int lo, int hi) {
    const int v = PlayerPrefs::GetInt(key, fallback);
    if (v >= lo && v <= hi) return v;
    Debug::LogWarning(std::string("setting ") + key + " = " + std::to_string(v) + " is outside " + std::to_string(lo) +
                      ".." + std::to_string(hi) + "; using " + std::to_string(fallback));
    return fallback;
  };
  const int fillPercent = setting(kAdsFillPercent, 90, 0, 100);
  const int delayMs = setting(kAdsLoadDelayMs, 300, 0, 60000);
  const int videoSeconds = setting(kAdsVideoSeconds, 10, 1, 120);
  ads::HouseConfig c;
  c.seed = o.seed;
  // The settings are whole numbers, so they are scaled here: 90 percent becomes 0.9, and 300 ms
  // becomes 0.3 s.
  c.fillRate = fillPercent / 100.0;
  c.loadDelay = delayMs / 1000.0;
  c.videoLength = videoSeconds;
  if (!o.ads.empty()) {
    Application::SetArgument("ads", o.ads);
    ads::ParseFillMode(o.ads, c.mode);
  }
  ads::HouseAds::Configure(c);
  Debug::Log("ads: house network, " + (o.ads.empty() ? "fill rate " + std::to_string(fillPercent) + "%" : o.ads) +
             ", answers after " + std::to_string(delayMs) + " ms, videos of " + std::to_string(videoSeconds) + " s");
}

}  // namespace qh::app
