#pragma once
// The service's log: every line stamped with an RFC 3339 UTC time and a level, written
// to a callback (the embedding game), a file (reopened on request, for logrotate) or
// stderr. Trouble that repeats is written once and then counted: the count comes as
// one line when its ten seconds are over, so an outage under load costs a few lines.
// Lines never hold a code or a password; callers keep them out.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "services/leaderboard/config.h"

namespace qh::lb {

enum class LogLevel { Info, Warn, Error };

// "2027-01-03T02:04:05.123Z warn message"
std::string FormatLogLine(std::chrono::system_clock::time_point when, LogLevel level, std::string_view message);
// 4211 -> "4,211"
std::string WithThousands(long long n);

class Logger {
 public:
  // sink empty: stderr, or the file once OpenFile succeeds. Trouble that repeats within
  // repeat_window of its first time is only counted.
  explicit Logger(LogFn sink = {}, std::chrono::milliseconds repeat_window = std::chrono::seconds(10));
  ~Logger();
  Logger(const Logger&) = delete;
  Logger& operator=(const Logger&) = delete;

  // Appends to `file`; false with *error when it cannot be opened.
  bool OpenFile(const std::filesystem::path& file, std::string* error);
  // Opens the file again under its name (after logrotate moved it); the old one stays
  // in use when that fails.
  bool Reopen(std::string* error);

  void Write(LogLevel level, std::string_view message);
  // A message that may come again and again: within the repeat window of its first
  // time it is only counted.
  void Trouble(LogLevel level, std::string_view message);
  // Writes the counts whose window is over; `all` writes every count now (at a stop).
  void Flush(bool all = false);

 private:
  struct Repeat {
    LogLevel level;
    std::chrono::steady_clock::time_point since;
    long long count = 0;  // after the first
  };
  void WriteLocked(LogLevel level, std::string_view message);
  void FlushLocked(std::chrono::steady_clock::time_point now, bool all);

  std::mutex mutex_;
  LogFn sink_;
  const std::chrono::milliseconds repeat_window_;
  std::filesystem::path file_path_;
  std::FILE* file_ = nullptr;
  std::map<std::string, Repeat, std::less<>> repeats_;
};

}  // namespace qh::lb
