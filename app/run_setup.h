#pragma once
// The parts of a run's set-up that depend on which subsystems exist: folders, settings
// flags, services started before the first scene.
#include <filesystem>
#include <string>

#include "app/options.h"

namespace qh::app {

// Settings of the house ads network (integers in the settings store): the fill rate in
// percent when --ads is not given (default 90), the time a load takes in milliseconds
// (300) and the length of a rewarded video in seconds (10).
inline constexpr const char* kAdsFillPercent = "AdsFillPercent";
inline constexpr const char* kAdsLoadDelayMs = "AdsLoadDelayMs";
inline constexpr const char* kAdsVideoSeconds = "AdsVideoSeconds";

struct RunFolders {
  std::filesystem::path data;
  bool temporary = false;  // made for this run, removed at its end
};

bool PrepareFolders(const Options& options, RunFolders& out, std::string& error);
void CleanUpFolders(const RunFolders& folders);
// Hands the launch flags to the engine and game (Application arguments, settings store).
void ApplyLaunchSettings(const Options& options);
// The house ads network from --ads, --seed and its settings (below).
void ConfigureAds(const Options& options);
void StartServices(const Options& options);
void StopServices();

}  // namespace qh::app
