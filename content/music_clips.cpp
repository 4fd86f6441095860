#include "content/music_clips.h"

#include <chrono>
#include <future>
#include <map>
#include <vector>

#include "content/gen/music.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "game/music_loop.h"

namespace qh::content {
namespace {

// Once composed, the clip holds the tune's only copy of its samples, kept for the next
// scene that plays it.
struct Tune {
  std::shared_ptr<AudioClip> clip;
};

std::map<std::string, Tune, std::less<>>& Tunes() {
  static std::map<std::string, Tune, std::less<>> tunes;
  return tunes;
}

void Land(const std::string& name, SoundData samples) {
  Tunes()[name].clip = std::make_shared<AudioClip>(name, std::move(samples));
}

#ifdef __EMSCRIPTEN__
// A page has no threads: composed on the main thread a few milliseconds a frame, at each
// frame's hand-over, starting the frame after the ask.
void ComposeSome(const std::string& name, std::shared_ptr<gen::Composition> c) {
  if (!c->Step(std::chrono::milliseconds(3))) {
    MainThread::Post([name, c] { ComposeSome(name, c); });
    return;
  }
  Land(name, c->Take());
}

void StartComposing(const gen::MusicKind& kind) {
  auto c = std::make_shared<gen::Composition>(kind);
  MainThread::Post([name = std::string(kind.name), c] { ComposeSome(name, c); });
}
#else
// Composers still running; waited for at exit.
std::vector<std::future<void>>& Composers() {
  static std::vector<std::future<void>> running;
  return running;
}

void StartComposing(const gen::MusicKind& kind) {
  std::erase_if(Composers(), [](const std::future<void>& f) {
    return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  });
  MainThread::BeginWork();
  Composers().push_back(std::async(std::launch::async, [&kind] {
    auto samples = std::make_shared<SoundData>(gen::Compose(kind));
    MainThread::PostWorkDone([name = std::string(kind.name), samples] { Land(name, std::move(*samples)); });
  }));
}
#endif

}  // namespace

std::shared_ptr<AudioClip> MusicClip(std::string_view name) {
  auto it = Tunes().find(name);
  if (it == Tunes().end()) {
    const gen::MusicKind* kind = gen::FindMusicKind(name);
    if (!kind) {
      Debug::LogError("No music named \"" + std::string(name) + "\"");
      Tunes()[std::string(name)];  // said once: an entry that never gets samples
      return nullptr;
    }
    it = Tunes().emplace(std::string(name), Tune{}).first;
    StartComposing(*kind);
  }
  return it->second.clip;
}

void AddSceneMusic(Scene& scene, std::string tune) {
  GameObject* go = scene.CreateRoot("Music");
  go->AddComponent<AudioSource>();
  go->AddComponent<MusicLoop>()->clip = [tune = std::move(tune)] { return MusicClip(tune); };
}

}  // namespace qh::content
