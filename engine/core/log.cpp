#include "engine/core/log.h"

#include <cstdio>
#include <fstream>
#include <map>

namespace qh::Debug {
namespace {
struct Sinks {
  std::ofstream file;
  bool toStderr = true;
  std::map<int, std::function<void(std::string_view)>> listeners;
  int nextId = 1;
};
Sinks& sinks() {
  static Sinks s;
  return s;
}
void Write(std::string_view line) {
  Sinks& s = sinks();
  if (s.toStderr) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
  }
  if (s.file.is_open()) {
    s.file << line << '\n';
    s.file.flush();
  }
  // Copy: a listener may remove itself.
  auto listeners = s.listeners;
  for (auto& [id, fn] : listeners) fn(line);
}
}  // namespace

void Log(std::string_view line) { Write(line); }
void LogWarning(std::string_view line) { Write(std::string("Warning: ").append(line)); }
void LogError(std::string_view line) { Write(std::string("Error: ").append(line)); }

bool SetLogFile(const std::filesystem::path& file) {
  Sinks& s = sinks();
  if (s.file.is_open()) s.file.close();
  if (file.empty()) return true;
  s.file.open(file, std::ios::out | std::ios::trunc);
  return s.file.is_open();
}

void SetStderr(bool on) { sinks().toStderr = on; }

int AddListener(std::function<void(std::string_view)> listener) {
  Sinks& s = sinks();
  int id = s.nextId++;
  s.listeners[id] = std::move(listener);
  return id;
}

void RemoveListener(int id) { sinks().listeners.erase(id); }

}  // namespace qh::Debug
