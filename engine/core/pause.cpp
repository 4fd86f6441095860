/*
 * Keeps the owners that hold a pause, by address alone; the pointers are never dereferenced. With
 * A and B both holding, resuming A leaves the scene paused.
 */
#include "engine/core/pause.h"

#include <algorithm>
#include <vector>

namespace qh {
namespace {
std::vector<const void*>& Owners() {
  static std::vector<const void*> owners;
  return owners;
}
}  // namespace

void PauseScene(const void* owner) {
  auto& o = Owners();
  if (std::find(o.begin(), o.end(), owner) == o.end()) o.push_back(owner);
}

void ResumeScene(const void* owner) { std::erase(Owners(), owner); }

bool IsScenePaused() { return !Owners().empty(); }

namespace ScenePause {
void Clear() { Owners().clear(); }
}  // namespace ScenePause

}  // namespace qh
