/*
 * Keeps two process-wide tables: factories keyed by type and path, and prefabs keyed by path
 * alone. Loading an entry returns the object still alive from an earlier load, or runs the factory
 * and remembers the result weakly, so the callers own it. Types are erased here, and the header's
 * templates cast back using the same type index that selected the entry.
 */
#include "engine/assets/resources.h"

#include <map>
#include <utility>

#include "engine/core/log.h"

namespace qh::Resources {
namespace {
struct Entry {
  std::type_index type;
  std::string path;
  ErasedFactory factory;
  std::weak_ptr<void> cached;
  bool failed = false;
};
std::vector<Entry>& Entries() {
  static std::vector<Entry> list;
  return list;
}
// The transparent comparator lets find take a string_view without building a string.
std::map<std::string, Prefab, std::less<>>& Prefabs() {
  static std::map<std::string, Prefab, std::less<>> map;
  return map;
}
Entry* Find(std::type_index type, std::string_view path) {
  for (Entry& e : Entries())
    if (e.type == type && e.path == path) return &e;
  return nullptr;
}
void LogMissing(std::string_view path) { Debug::Log("Resources.Load: nothing at '" + std::string(path) + "'"); }
}  // namespace

void RegisterErased(std::type_index type, std::string path, ErasedFactory factory) {
  if (Entry* e = Find(type, path)) {
    // Registering again replaces the factory in place: the entry keeps its position in the order,
    // an earlier failure is forgiven, and objects already handed out stay with their holders.
    e->factory = std::move(factory);
    e->cached.reset();
    e->failed = false;
    return;
  }
  Entries().push_back({type, std::move(path), std::move(factory), {}, false});
}

std::shared_ptr<void> LoadErased(std::type_index type, std::string_view path, bool logMissing) {
  Entry* e = Find(type, path);
  if (!e) {
    if (logMissing) LogMissing(path);
    return nullptr;
  }
  std::shared_ptr<void> obj = e->cached.lock();
  if (!obj && !e->failed) {
    // Built again once nobody holds the last one; a factory that throws or gives nothing
    // leaves the path empty for good.
    try {
      obj = e->factory ? e->factory() : nullptr;
    } catch (const std::exception& ex) {
      Debug::LogError("Resources.Load: building '" + e->path + "' failed: " + ex.what());
    }
    e->failed = !obj;
    // A weak reference, so the table itself never keeps the object alive.
    e->cached = obj;
  }
  if (!obj && logMissing) LogMissing(path);
  return obj;
}

bool HasErased(std::type_index type, std::string_view path) { return Find(type, path) != nullptr; }

std::vector<std::string> PathsErased(std::type_index type, std::string_view folder) {
  std::vector<std::string> out;
  for (const Entry& e : Entries()) {
    if (e.type != type) continue;
    // The character after the prefix must be a slash: "Hands" takes in "Hands/Hand01" but not
    // "HandsOld/1". Folder is therefore given without a trailing slash.
    const bool inside = folder.empty() || e.path == folder ||
                        (e.path.size() > folder.size() && e.path.compare(0, folder.size(), folder) == 0 &&
                         e.path[folder.size()] == '/');
    if (inside) out.push_back(e.path);
  }
  return out;
}

void RegisterPrefab(std::string path, Prefab prefab) { Prefabs()[std::move(path)] = std::move(prefab); }

Prefab LoadPrefab(std::string_view path) {
  auto it = Prefabs().find(path);
  if (it == Prefabs().end() || !it->second) {
    LogMissing(path);
    return {};
  }
  return it->second;
}

void Clear() {
  Entries().clear();
  Prefabs().clear();
}

}  // namespace qh::Resources
