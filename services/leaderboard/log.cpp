/*
 * Formats time-stamped log lines and writes them to a callback, a file or stderr, folding trouble
 * that repeats into counts. The public methods take the one mutex and hand over to the Locked
 * ones, which need it held; the sink therefore runs under the lock and must not call back into the
 * logger. Write and Trouble first flush the windows that are over, so an old count comes out ahead
 * of the new line. No timer runs here: without further calls a finished count waits for Flush or
 * the destructor.
 */
#include "services/leaderboard/log.h"

#include <cerrno>
#include <cstring>
#include <ctime>

namespace qh::lb {

std::string FormatLogLine(std::chrono::system_clock::time_point when, LogLevel level, std::string_view message) {
  using namespace std::chrono;
  const auto ms = duration_cast<milliseconds>(when.time_since_epoch()).count();
  const std::time_t secs = static_cast<std::time_t>(ms / 1000);
  std::tm utc{};
  gmtime_r(&secs, &utc);
  char stamp[40];
  std::size_t n = std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &utc);
  // Continues right where strftime ended. %03d keeps the leading zeros: a remainder of 5 ms is
  // written ".005Z", not ".5Z".
  std::snprintf(stamp + n, sizeof stamp - n, ".%03dZ", static_cast<int>(ms % 1000));
  const char* name = level == LogLevel::Info ? "info" : level == LogLevel::Warn ? "warn" : "error";
  std::string line;
  line.reserve(32 + message.size());
  line.append(stamp).append(" ").append(name).append(" ").append(message);
  return line;
}

std::string WithThousands(long long n) {
  std::string digits = std::to_string(n < 0 ? -n : n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in when the digits still to come are a multiple of three: in 4211 that is at i
    // = 1, with three left.
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return n < 0 ? "-" + out : out;
}

Logger::Logger(LogFn sink, std::chrono::milliseconds repeat_window)
    : sink_(std::move(sink)), repeat_window_(repeat_window) {}

Logger::~Logger() {
  Flush(true);
  if (file_) std::fclose(file_);
}

bool Logger::OpenFile(const std::filesystem::path& file, std::string* error) {
  std::lock_guard lock(mutex_);
  file_path_ = file;
  std::FILE* f = std::fopen(file.c_str(), "ae");
  if (!f) {
    if (error) *error = "cannot open the log file " + file.string() + ": " + std::strerror(errno);
    return false;
  }
  if (file_) std::fclose(file_);
  file_ = f;
  return true;
}

bool Logger::Reopen(std::string* error) {
  std::filesystem::path path;
  {
    // Held only to copy the path. OpenFile locks the same mutex, which is not recursive, so
    // calling it from inside this block would deadlock.
    std::lock_guard lock(mutex_);
    if (file_path_.empty()) return true;
    path = file_path_;
  }
  return OpenFile(path, error);
}

void Logger::Write(LogLevel level, std::string_view message) {
  std::lock_guard lock(mutex_);
  FlushLocked(std::chrono::steady_clock::now(), false);
  WriteLocked(level, message);
}

void Logger::Trouble(LogLevel level, std::string_view message) {
  std::lock_guard lock(mutex_);
  const auto now = std::chrono::steady_clock::now();
  FlushLocked(now, false);
  // The flush above has erased every entry whose window is over, so a match here is still within
  // its window.
  auto it = repeats_.find(message);
  if (it != repeats_.end()) {
    ++it->second.count;
    return;
  }
  repeats_.emplace(std::string(message), Repeat{level, now, 0});
  WriteLocked(level, message);
}

void Logger::Flush(bool all) {
  std::lock_guard lock(mutex_);
  FlushLocked(std::chrono::steady_clock::now(), all);
}

void Logger::FlushLocked(std::chrono::steady_clock::time_point now, bool all) {
  for (auto it = repeats_.begin(); it != repeats_.end();) {
    const Repeat& r = it->second;
    if (!all && now - r.since < repeat_window_) {
      ++it;
      continue;
    }
    if (r.count > 0) {
      const auto secs = std::chrono::duration_cast<std::chrono::seconds>(now - r.since).count();
      WriteLocked(r.level, it->first + " (repeated " + WithThousands(r.count) + " times in " + std::to_string(secs) +
                               " s)");
    }
    it = repeats_.erase(it);
  }
}

void Logger::WriteLocked(LogLevel level, std::string_view message) {
  const std::string line = FormatLogLine(std::chrono::system_clock::now(), level, message);
  if (sink_) {
    sink_(line);
    return;
  }
  std::FILE* out = file_ ? file_ : stderr;
  std::fwrite(line.data(), 1, line.size(), out);
  std::fputc('\n', out);
  std::fflush(out);
}

}  // namespace qh::lb
