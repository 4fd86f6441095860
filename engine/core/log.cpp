/*
 * Sends each log line to standard error if its level passes, then to every open file, then to the
 * listeners. All of them live in one Sinks object that the setters change and Write reads. Nothing
 * here takes a lock, so calls from different threads must not overlap.
 */
#include "engine/core/log.h"

#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace qh::Debug {
namespace {
// C files rather than streams: the browser build then carries no iostreams at all.
struct File {
  std::filesystem::path path;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> out{nullptr, &std::fclose};
};
struct Sinks {
  std::vector<std::unique_ptr<File>> files;
  bool toStderr = true;
  Level stderrLevel = Level::Info;
  std::map<int, std::function<void(std::string_view)>> listeners;
  int nextId = 1;
};
// Built on first use, so logging works even during static initialisation.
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
    std::fwrite(line.data(), 1, line.size(), f->out.get());
    std::fputc('\n', f->out.get());
    // Flushed per line, so the file is current even if the program then dies.
    std::fflush(f->out.get());
  }
  // Copy: a listener may remove itself.
  auto listeners = s.listeners;
  // A listener removed during this walk still gets the current line. One that logs re-enters
  // Write, so it must not do so for every line.
  for (auto& [id, fn] : listeners) fn(line);
}
}  // namespace

void Log(std::string_view line) { Write(Level::Info, line); }
void LogWarning(std::string_view line) { Write(Level::Warning, std::string("Warning: ").append(line)); }
void LogError(std::string_view line) { Write(Level::Error, std::string("Error: ").append(line)); }

bool OpenLogFile(const std::filesystem::path& file) {
  if (file.empty()) return false;
  Sinks& s = sinks();
  for (auto& f : s.files)
    if (f->path == file) return true;
  auto f = std::make_unique<File>();
  f->path = file;
  f->out.reset(std::fopen(file.c_str(), "w"));
  // A failed open leaves the list as it was, so Write never meets a null file.
  if (!f->out) return false;
  s.files.push_back(std::move(f));
  return true;
}

void CloseLogFile(const std::filesystem::path& file) {
  // Erasing the entry also closes the file, through the fclose deleter.
  std::erase_if(sinks().files, [&](const std::unique_ptr<File>& f) { return f->path == file; });
}

void CloseLogFiles() { sinks().files.clear(); }

void SetStderr(bool on) { sinks().toStderr = on; }
void SetStderrLevel(Level lowest) { sinks().stderrLevel = lowest; }

int AddListener(std::function<void(std::string_view)> listener) {
  Sinks& s = sinks();
  // Ids are not reused, so removing an old one cannot drop a newer listener.
  int id = s.nextId++;
  s.listeners[id] = std::move(listener);
  return id;
}

void RemoveListener(int id) { sinks().listeners.erase(id); }

}  // namespace qh::Debug
