#pragma once
// The log: plain lines to standard error and, when asked, to a file. Lines carry no
// timestamps, ports or timings, so two identical headless runs log identically.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace qh::Debug {

void Log(std::string_view line);
void LogWarning(std::string_view line);
void LogError(std::string_view line);

// Also write every line to this file (truncated). Empty path: stop writing to a file.
bool SetLogFile(const std::filesystem::path& file);
void SetStderr(bool on);

// Tests listen to the log; returns an id for RemoveListener.
int AddListener(std::function<void(std::string_view)> listener);
void RemoveListener(int id);

}  // namespace qh::Debug
