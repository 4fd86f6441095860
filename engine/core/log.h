#pragma once
// The log: plain lines to standard error and, when asked, to files. Lines carry no
// timestamps, ports or timings, so two identical headless runs log identically.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace qh::Debug {

enum class Level { Info, Warning, Error };

void Log(std::string_view line);
void LogWarning(std::string_view line);
void LogError(std::string_view line);

// Also write every line to this file (truncated). Several files may be open at once;
// opening one that is already open changes nothing.
bool OpenLogFile(const std::filesystem::path& file);
void CloseLogFile(const std::filesystem::path& file);
void CloseLogFiles();

void SetStderr(bool on);
// Lines below this level stay off standard error (files and listeners get them all).
void SetStderrLevel(Level lowest);

// Tests listen to the log; returns an id for RemoveListener.
int AddListener(std::function<void(std::string_view)> listener);
void RemoveListener(int id);

}  // namespace qh::Debug
