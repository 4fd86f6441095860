/*
 * Sets the terminal's log level before trying the log file, so the level holds even when the file
 * cannot be opened.
 */
#include "engine/platform/player_log.h"

#include "engine/core/log.h"

namespace qh::PlayerLog {

bool Start(const std::filesystem::path& dataFolder, bool verbose) {
  Debug::SetStderrLevel(verbose ? Debug::Level::Info : Debug::Level::Warning);
  const auto file = dataFolder / kFileName;
  if (Debug::OpenLogFile(file)) return true;
  Debug::LogWarning("cannot write the log file " + file.string());
  return false;
}

}  // namespace qh::PlayerLog
