#pragma once
// The parts of a run's set-up that depend on which subsystems exist: folders, settings
// flags, services started before the first scene.
#include <filesystem>
#include <string>

#include "app/options.h"

namespace qh::app {

struct RunFolders {
  std::filesystem::path data;
  bool temporary = false;  // made for this run, removed at its end
};

bool PrepareFolders(const Options& options, RunFolders& out, std::string& error);
void CleanUpFolders(const RunFolders& folders);
// Hands the launch flags to the engine and game (Application arguments, settings store).
void ApplyLaunchSettings(const Options& options);
void StartServices(const Options& options);
void StopServices();

}  // namespace qh::app
