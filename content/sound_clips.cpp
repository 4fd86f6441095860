#include "content/sound_clips.h"

#include <map>
#include <string>

#include "content/gen/sounds.h"
#include "engine/core/log.h"

namespace qh::content {

std::shared_ptr<AudioClip> SoundClip(std::string_view name) {
  static std::map<std::string, std::shared_ptr<AudioClip>, std::less<>> built;
  if (auto it = built.find(name); it != built.end()) return it->second;
  const gen::SoundKind* kind = gen::FindSoundKind(name);
  if (!kind) {
    Debug::LogError("No sound named \"" + std::string(name) + "\"");
    return nullptr;
  }
  auto clip = std::make_shared<AudioClip>(std::string(name), kind->make());
  built.emplace(std::string(name), clip);
  return clip;
}

std::vector<std::shared_ptr<AudioClip>> PlayAudioClips() {
  std::vector<std::shared_ptr<AudioClip>> clips;
  for (const gen::SoundKind& kind : gen::SoundKinds()) {
    if (kind.playSlot < 0) continue;
    if (clips.size() <= static_cast<size_t>(kind.playSlot)) clips.resize(static_cast<size_t>(kind.playSlot) + 1);
    clips[static_cast<size_t>(kind.playSlot)] = SoundClip(kind.name);
  }
  return clips;
}

}  // namespace qh::content
