// The desktop's sound device: SDL_mixer on the default output (or a named SDL driver).
// Clips are converted to the device's format by SDL once, into a buffer of exactly the
// converted size that the chunk plays from. SDL_mixer is loaded when a device is first
// opened rather than linked: it brings some twenty codec and sound-server libraries the
// game never uses (its sounds are made in memory), and every one of them would be mapped
// and linked before the first frame.
#include <SDL.h>
#include <SDL_mixer.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/core/library_call.h"

namespace qh {
namespace {

constexpr int kChannels = 32;

// With no sound card, libasound writes a page of its own errors to stderr before SDL
// gives up; the game says it once, in the log. The library is looked up, not linked.
extern "C" void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}
void SilenceAlsaErrors() {
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  static bool done = false;
  if (done) return;
  done = true;
  void* lib = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
  if (!lib) return;
  if (auto set = reinterpret_cast<int (*)(Handler)>(dlsym(lib, "snd_lib_error_set_handler"))) set(&QuietAlsa);
  // Left open: the handler must outlive every use of the library.
}

// The few calls the device makes, from the library loaded on first use.
struct MixerLibrary {
  decltype(&Mix_OpenAudio) OpenAudio;
  decltype(&Mix_CloseAudio) CloseAudio;
  decltype(&Mix_AllocateChannels) AllocateChannels;
  decltype(&Mix_QuerySpec) QuerySpec;
  decltype(&Mix_QuickLoad_RAW) QuickLoadRaw;
  decltype(&Mix_FreeChunk) FreeChunk;
  decltype(&Mix_PlayChannel) PlayChannel;
  decltype(&Mix_HaltChannel) HaltChannel;
  decltype(&Mix_Playing) Playing;
  decltype(&Mix_Volume) Volume;
};

// Null, with error set, when the library or one of its calls is missing. Loaded once and
// kept (a device may open again); safe from any thread.
const MixerLibrary* Mixer(std::string* error) {
  static const std::pair<MixerLibrary, std::string> loaded = [] {
    MixerLibrary m{};
    void* lib = dlopen("libSDL2_mixer-2.0.so.0", RTLD_LAZY | RTLD_LOCAL);
    if (!lib) return std::pair{m, std::string("no SDL_mixer library: ") + dlerror()};
    const bool all =
        FindCall(lib, "Mix_OpenAudio", m.OpenAudio) &&
        FindCall(lib, "Mix_CloseAudio", m.CloseAudio) &&
        FindCall(lib, "Mix_AllocateChannels", m.AllocateChannels) &&
        FindCall(lib, "Mix_QuerySpec", m.QuerySpec) &&
        FindCall(lib, "Mix_QuickLoad_RAW", m.QuickLoadRaw) &&
        FindCall(lib, "Mix_FreeChunk", m.FreeChunk) &&
        FindCall(lib, "Mix_PlayChannel", m.PlayChannel) &&
        FindCall(lib, "Mix_HaltChannel", m.HaltChannel) &&
        FindCall(lib, "Mix_Playing", m.Playing) &&
        FindCall(lib, "Mix_Volume", m.Volume);
    if (!all) return std::pair{MixerLibrary{}, std::string("SDL_mixer library without the calls it should have")};
    return std::pair{m, std::string()};
  }();
  if (!loaded.second.empty()) {
    if (error) *error = loaded.second;
    return nullptr;
  }
  return &loaded.first;
}

int ToMixVolume(float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f); }

class Chunk final : public AudioDevice::Buffer {
 public:
  Chunk(const MixerLibrary& mix, std::vector<Uint8> pcm) : mix_(mix), pcm_(std::move(pcm)) {
    chunk_ = mix_.QuickLoadRaw(pcm_.data(), static_cast<Uint32>(pcm_.size()));
  }
  ~Chunk() override {
    if (chunk_) mix_.FreeChunk(chunk_);  // halts any channel still playing it
  }
  Mix_Chunk* chunk() const { return chunk_; }

 private:
  const MixerLibrary& mix_;
  std::vector<Uint8> pcm_;
  Mix_Chunk* chunk_ = nullptr;
};

class SdlMixerDevice final : public AudioDevice {
 public:
  explicit SdlMixerDevice(const MixerLibrary& mix) : mix_(mix) {}
  ~SdlMixerDevice() override {
    mix_.HaltChannel(-1);
    mix_.CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  int channels() const override { return kChannels; }

  std::unique_ptr<Buffer> Upload(const SoundData& d, std::string* error) override {
    int rate = 0, channels = 0;
    Uint16 format = 0;
    SDL_AudioCVT cvt;
    if (!mix_.QuerySpec(&rate, &format, &channels) ||
        SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, d.sampleRate, format, static_cast<Uint8>(channels), rate) < 0)
      return Fail(error, SDL_GetError());
    cvt.len = static_cast<int>(d.samples.size() * sizeof(d.samples[0]));
    std::vector<Uint8> pcm(static_cast<size_t>(cvt.len) * static_cast<size_t>(std::max(1, cvt.len_mult)));
    std::memcpy(pcm.data(), d.samples.data(), static_cast<size_t>(cvt.len));
    cvt.buf = pcm.data();
    if (SDL_ConvertAudio(&cvt) < 0) return Fail(error, SDL_GetError());
    pcm.resize(static_cast<size_t>(cvt.len_cvt));
    pcm.shrink_to_fit();  // the working space is several times the sound: not kept
    auto chunk = std::make_unique<Chunk>(mix_, std::move(pcm));
    if (!chunk->chunk()) return Fail(error, Mix_GetError());
    return chunk;
  }

  void Start(int channel, const Buffer& buffer, float volume, bool loop) override {
    mix_.Volume(channel, ToMixVolume(volume));
    mix_.PlayChannel(channel, static_cast<const Chunk&>(buffer).chunk(), loop ? -1 : 0);
  }
  void Halt(int channel) override { mix_.HaltChannel(channel); }
  bool Playing(int channel) const override { return mix_.Playing(channel) != 0; }
  void SetVolume(int channel, float volume) override { mix_.Volume(channel, ToMixVolume(volume)); }

 private:
  const MixerLibrary& mix_;
  static std::unique_ptr<Buffer> Fail(std::string* error, const char* what) {
    if (error) *error = what;
    return nullptr;
  }
};

}  // namespace

std::unique_ptr<AudioDevice> OpenAudioDevice(std::string* error, const char* driver) {
  const MixerLibrary* mix = Mixer(error);
  if (!mix) return nullptr;
  if (driver) SDL_SetHint(SDL_HINT_AUDIODRIVER, driver);
  SilenceAlsaErrors();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  if (mix->OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    if (error) *error = Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  mix->AllocateChannels(kChannels);
  return std::make_unique<SdlMixerDevice>(*mix);
}

}  // namespace qh
