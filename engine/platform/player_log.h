#pragma once
// A window run's log: every line goes to "quickhands.log" in the player's data folder,
// beside the settings store, replaced at each start; the terminal keeps only warnings and
// errors unless the run is verbose. Headless runs do not use this and log as before.
#include <filesystem>

namespace qh::PlayerLog {

inline constexpr const char* kFileName = "quickhands.log";

// False (with the terminal left quiet as asked) when the file cannot be written.
bool Start(const std::filesystem::path& dataFolder, bool verbose);

}  // namespace qh::PlayerLog
