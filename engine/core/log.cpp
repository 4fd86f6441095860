/*
 * Sends each logged line to standard error, the open files and the listeners, in that order. Log,
 * LogWarning and LogError add a prefix where needed and meet in Write, which reads one shared set
 * of sinks; the other functions only edit that set.
 */
#include "engine/core/log.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

namespace qh::Debug {
namespace {
struct File {
  std::filesystem::path path;
  std::ofstream out;
};
struct Sinks {
  std::vector<std::unique_ptr<File>> files;
  bool toStderr = true;
  Level stderrLevel = Level::Info;
  std::map<int, std::function<void(std::string_view)>> listeners;
  int nextId = 1;
};
Sinks& sinks() {
  static Sinks s;
  return s;
}
void Write(Level level, std::string_view line) {
  Sinks& s = sinks();
  if (s.toStderr && level >= s.stderrLevel) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
  }
  for (auto& f : s.files) {
    f->out << line << '\n';
    // Flushed per line, so what was logged before a crash has already left the stream's buffer.
    f->out.flush();
  }
  // Copy: a listener may remove itself.
  auto listeners = s.listeners;
  // Runs in id order over the copy, so a listener removed by an earlier one still receives this
  // line.
  for (auto& [id, fn] : listeners) fn(line);
}
}  // namespace

void Log(std::string_view line) { Write(Level::Info, line); }
void LogWarning(std::string_view line) { Write(Level::Warning, std::string("Warning: ").append(line)); }
void LogError(std::string_view line) { Write(Level::Error, std::string("Error: ").append(line)); }

bool OpenLogFile(const std::filesystem::path& file) {
  if (file.empty()) return false;
  Sinks& s = sinks();
  // Paths are compared as given, so two spellings of one file count as two files. A match returns
  // before the open below, which would truncate what has been written.
  for (auto& f : s.files)
    if (f->path == file) return true;
  auto f = std::make_unique<File>();
  f->path = file;
  f->out.open(file, std::ios::out | std::ios::trunc);
  if (!f->out.is_open()) return false;
  s.files.push_back(std::move(f));
  return true;
}

void CloseLogFile(const std::filesystem::path& file) {
  std::erase_if(sinks().files, [&](const std::unique_ptr<File>& f) { return f->path == file; });
}

void CloseLogFiles() { sinks().files.clear(); }

void SetStderr(bool on) { sinks().toStderr = on; }
void SetStderrLevel(Level lowest) { sinks().stderrLevel = lowest; }

int AddListener(std::function<void(std::string_view)> listener) {
  Sinks& s = sinks();
  int id = s.nextId++;
  s.listeners[id] = std::move(listener);
  return id;
}

void RemoveListener(int id) { sinks().listeners.erase(id); }

}  // namespace qh::Debug
