#include "content/sound_clips.h"

#include <chrono>
#include <future>
#include <map>
#include <string>

#include "content/gen/sounds.h"
#include "content/gen/synth.h"
#include "engine/audio/mixer.h"
#include "engine/core/main_thread.h"

namespace qh::content {
namespace {

#ifdef __EMSCRIPTEN__
// A page has no threads: made on the main thread at a later frame's hand-over, not on
// the frame that builds the scene.
void WarmUp(std::shared_ptr<AudioClip> clip) {
  MainThread::Post([clip = std::move(clip)] { clip->data(); });
}
#else
// Warm-ups still running; waited for at exit.
std::vector<std::future<void>>& WarmUps() {
  static std::vector<std::future<void>> running;
  return running;
}

void WarmUp(std::shared_ptr<AudioClip> clip) {
  std::erase_if(WarmUps(), [](const std::future<void>& f) {
    return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  });
  WarmUps().push_back(std::async(std::launch::async, [clip = std::move(clip)] { clip->data(); }));
}
#endif

}  // namespace

std::shared_ptr<AudioClip> SoundClip(gen::Sound sound) {
  static std::map<gen::Sound, std::shared_ptr<AudioClip>> built;
  if (auto it = built.find(sound); it != built.end()) return it->second;
  const gen::SoundKind* kind = &gen::KindOf(sound);
  auto clip = std::make_shared<AudioClip>(std::string(kind->name), gen::synth::kRate, kind->Frames(),
                                          [kind] { return kind->Make(); });
  built.emplace(sound, clip);
  // Heard only through a device: with one (or one on its way), made off the main thread
  // now so the first play finds it ready; without, made at a first play, if ever.
  if (Mixer::isOpen() || Mixer::isOpening()) WarmUp(clip);
  return clip;
}
std::vector<std::shared_ptr<AudioClip>> PlayAudioClips() {
  std::vector<std::shared_ptr<AudioClip>> clips;
  for (const gen::SoundKind& kind : gen::SoundKinds()) {
    if (kind.playSlot < 0) continue;
    if (clips.size() <= static_cast<size_t>(kind.playSlot)) clips.resize(static_cast<size_t>(kind.playSlot) + 1);
    clips[static_cast<size_t>(kind.playSlot)] = SoundClip(kind.sound);
  }
  return clips;
}

}  // namespace qh::content
