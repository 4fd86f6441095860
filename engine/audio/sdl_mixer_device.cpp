// The desktop's sound device: SDL_mixer on the default output (or a named SDL driver).
// Clips are converted to the device's format by SDL once, into a buffer of exactly the
// converted size that the chunk plays from.
#include <SDL.h>
#include <SDL_mixer.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/audio/audio_device.h"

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

int ToMixVolume(float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f); }

class Chunk final : public AudioDevice::Buffer {
 public:
  explicit Chunk(std::vector<Uint8> pcm) : pcm_(std::move(pcm)) {
    chunk_ = Mix_QuickLoad_RAW(pcm_.data(), static_cast<Uint32>(pcm_.size()));
  }
  ~Chunk() override {
    if (chunk_) Mix_FreeChunk(chunk_);  // halts any channel still playing it
  }
  Mix_Chunk* chunk() const { return chunk_; }

 private:
  std::vector<Uint8> pcm_;
  Mix_Chunk* chunk_ = nullptr;
};

class SdlMixerDevice final : public AudioDevice {
 public:
  ~SdlMixerDevice() override {
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  int channels() const override { return kChannels; }

  std::unique_ptr<Buffer> Upload(const SoundData& d, std::string* error) override {
    int rate = 0, channels = 0;
    Uint16 format = 0;
    SDL_AudioCVT cvt;
    if (!Mix_QuerySpec(&rate, &format, &channels) ||
        SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, d.sampleRate, format, static_cast<Uint8>(channels), rate) < 0)
      return Fail(error, SDL_GetError());
    cvt.len = static_cast<int>(d.samples.size() * sizeof(d.samples[0]));
    std::vector<Uint8> pcm(static_cast<size_t>(cvt.len) * static_cast<size_t>(std::max(1, cvt.len_mult)));
    std::memcpy(pcm.data(), d.samples.data(), static_cast<size_t>(cvt.len));
    cvt.buf = pcm.data();
    if (SDL_ConvertAudio(&cvt) < 0) return Fail(error, SDL_GetError());
    pcm.resize(static_cast<size_t>(cvt.len_cvt));
    pcm.shrink_to_fit();  // the working space is several times the sound: not kept
    auto chunk = std::make_unique<Chunk>(std::move(pcm));
    if (!chunk->chunk()) return Fail(error, Mix_GetError());
    return chunk;
  }

  void Start(int channel, const Buffer& buffer, float volume, bool loop) override {
    Mix_Volume(channel, ToMixVolume(volume));
    Mix_PlayChannel(channel, static_cast<const Chunk&>(buffer).chunk(), loop ? -1 : 0);
  }
  void Halt(int channel) override { Mix_HaltChannel(channel); }
  bool Playing(int channel) const override { return Mix_Playing(channel) != 0; }
  void SetVolume(int channel, float volume) override { Mix_Volume(channel, ToMixVolume(volume)); }

 private:
  static std::unique_ptr<Buffer> Fail(std::string* error, const char* what) {
    if (error) *error = what;
    return nullptr;
  }
};

}  // namespace

std::unique_ptr<AudioDevice> OpenAudioDevice(std::string* error, const char* driver) {
  if (driver) SDL_SetHint(SDL_HINT_AUDIODRIVER, driver);
  SilenceAlsaErrors();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    if (error) *error = Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  Mix_AllocateChannels(kChannels);
  return std::make_unique<SdlMixerDevice>();
}

}  // namespace qh
