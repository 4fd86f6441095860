/*
 * Keeps the process-wide launch facts in file-level variables: two folders, the named arguments
 * and a quit flag. The path getters return references to the live variables, so a later set shows
 * through them. Quit only raises the flag, which callers must poll.
 */
#include "engine/core/application.h"

#include <map>

namespace qh::Application {
namespace {
std::filesystem::path dataPath;
std::filesystem::path assetsPath;
// Equal keys stay in insertion order, which both lookups below rely on; std::less<> lets them
// search by string_view without building a string.
std::multimap<std::string, std::string, std::less<>> arguments;
bool quitting = false;
}  // namespace

const std::filesystem::path& persistentDataPath() { return dataPath; }
void SetPersistentDataPath(std::filesystem::path path) { dataPath = std::move(path); }
const std::filesystem::path& streamingAssetsPath() { return assetsPath; }
void SetStreamingAssetsPath(std::filesystem::path path) { assetsPath = std::move(path); }

std::string_view platformName() {
#if defined(__ANDROID__)
  return "Android";
#elif defined(__EMSCRIPTEN__)
  return "WebGL";
#else
  return "Linux";
#endif
}

void SetArgument(std::string name, std::string value) { arguments.emplace(std::move(name), std::move(value)); }

std::optional<std::string> Argument(std::string_view name) {
  auto range = arguments.equal_range(name);
  if (range.first == range.second) return std::nullopt;
  // Stepping back is valid because the range is not empty. After "dev" is set to 1 and then 2,
  // this gives 2 while Arguments gives both.
  return std::prev(range.second)->second;  // the last one given wins
}

std::vector<std::string> Arguments(std::string_view name) {
  std::vector<std::string> out;
  auto range = arguments.equal_range(name);
  for (auto it = range.first; it != range.second; ++it) out.push_back(it->second);
  return out;
}

bool HasArgument(std::string_view name) { return arguments.find(name) != arguments.end(); }
void ClearArguments() { arguments.clear(); }

void Quit() { quitting = true; }
bool quitRequested() { return quitting; }

}  // namespace qh::Application
