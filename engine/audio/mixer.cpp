#include "engine/audio/mixer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "engine/core/log.h"

namespace qh::Mixer {
namespace {

constexpr int kChannels = 32;

struct Converted {
  std::weak_ptr<AudioClip> clip;
  Mix_Chunk* chunk = nullptr;
  std::vector<std::int16_t> pcm;  // the chunk's samples, when they are ours (see Direct)
};

struct Channel {
  std::uint64_t serial = 0;
  std::shared_ptr<AudioClip> clip;  // kept alive while it plays
};

struct State {
  bool open = false;
  bool warnedBusy = false;
  std::uint64_t nextSerial = 1;
  std::unordered_map<const AudioClip*, Converted> chunks;
  std::vector<Channel> channels;
};

State& St() {
  static State s;
  return s;
}

void Put16(std::vector<std::uint8_t>& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v & 0xff));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  Put16(b, static_cast<std::uint16_t>(v & 0xffff));
  Put16(b, static_cast<std::uint16_t>(v >> 16));
}

// A mono 16-bit WAV in memory, which SDL_mixer converts to the device format for us.
Mix_Chunk* Convert(const AudioClip& clip) {
  const SoundData& d = clip.data();
  if (d.samples.empty() || d.sampleRate <= 0) return nullptr;
  const std::uint32_t bytes = static_cast<std::uint32_t>(d.samples.size() * 2);
  std::vector<std::uint8_t> wav;
  wav.reserve(44 + bytes);
  for (char c : std::string("RIFF")) wav.push_back(static_cast<std::uint8_t>(c));
  Put32(wav, 36 + bytes);
  for (char c : std::string("WAVEfmt ")) wav.push_back(static_cast<std::uint8_t>(c));
  Put32(wav, 16);
  Put16(wav, 1);  // PCM
  Put16(wav, 1);  // mono
  Put32(wav, static_cast<std::uint32_t>(d.sampleRate));
  Put32(wav, static_cast<std::uint32_t>(d.sampleRate) * 2);
  Put16(wav, 2);
  Put16(wav, 16);
  for (char c : std::string("data")) wav.push_back(static_cast<std::uint8_t>(c));
  Put32(wav, bytes);
  for (std::int16_t s : d.samples) Put16(wav, static_cast<std::uint16_t>(s));
  SDL_RWops* rw = SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size()));
  Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
  if (!chunk) Debug::LogWarning("sound " + clip.name() + " cannot be converted: " + Mix_GetError());
  return chunk;
}

// When the device runs 16-bit stereo at the clip's own rate, the clip as the device plays
// it, each sample twice, with no conversion by SDL (whose working buffer is four times the
// clip and stays with the chunk: for a music loop of seconds, megabytes).
Mix_Chunk* Direct(const SoundData& d, std::vector<std::int16_t>& pcm) {
  int rate = 0, channels = 0;
  Uint16 format = 0;
  if (d.samples.empty() || !Mix_QuerySpec(&rate, &format, &channels) || rate != d.sampleRate ||
      format != AUDIO_S16SYS || channels != 2)
    return nullptr;
  pcm.resize(d.samples.size() * 2);
  for (size_t i = 0; i < d.samples.size(); ++i) pcm[2 * i] = pcm[2 * i + 1] = d.samples[i];
  return Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(pcm.data()), static_cast<Uint32>(pcm.size() * sizeof(pcm[0])));
}

Mix_Chunk* ChunkFor(const std::shared_ptr<AudioClip>& clip) {
  State& s = St();
  auto it = s.chunks.find(clip.get());
  if (it != s.chunks.end()) {
    if (it->second.clip.lock() == clip) return it->second.chunk;
    // A new clip at a freed clip's address.
    if (it->second.chunk) Mix_FreeChunk(it->second.chunk);
    s.chunks.erase(it);
  }
  Converted c{clip, nullptr, {}};
  c.chunk = Direct(clip->data(), c.pcm);
  if (!c.chunk) {
    c.pcm.clear();
    c.chunk = Convert(*clip);
  }
  Mix_Chunk* chunk = c.chunk;
  s.chunks[clip.get()] = std::move(c);  // the samples move with their buffer, which stays put
  return chunk;
}

bool Current(Voice v) {
  const State& s = St();
  return s.open && v.channel >= 0 && v.channel < static_cast<int>(s.channels.size()) &&
         s.channels[static_cast<size_t>(v.channel)].serial == v.serial;
}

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

}  // namespace

bool Open(std::string* error, const char* driver) {
  State& s = St();
  if (s.open) return true;
  if (driver) SDL_SetHint(SDL_HINT_AUDIODRIVER, driver);
  SilenceAlsaErrors();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (error) *error = SDL_GetError();
    return false;
  }
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    if (error) *error = Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  Mix_AllocateChannels(kChannels);
  s.channels.assign(kChannels, Channel{});
  s.open = true;
  s.warnedBusy = false;
  return true;
}

void Close() {
  State& s = St();
  if (!s.open) return;
  Mix_HaltChannel(-1);
  for (auto& [key, c] : s.chunks)
    if (c.chunk) Mix_FreeChunk(c.chunk);
  s.chunks.clear();
  s.channels.clear();
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  s.open = false;
}

bool isOpen() { return St().open; }

Voice Play(const std::shared_ptr<AudioClip>& clip, float volume, bool loop) {
  State& s = St();
  if (!s.open || !clip) return {};
  Mix_Chunk* chunk = ChunkFor(clip);
  if (!chunk) return {};
  const int ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
  if (ch < 0 || ch >= static_cast<int>(s.channels.size())) {
    if (!s.warnedBusy) Debug::LogWarning("sound: all channels busy; dropping " + clip->name());
    s.warnedBusy = true;
    return {};
  }
  Mix_Volume(ch, ToMixVolume(volume));
  Channel& c = s.channels[static_cast<size_t>(ch)];
  c.serial = s.nextSerial++;
  c.clip = clip;
  return {ch, c.serial};
}

void Stop(Voice v) {
  if (Current(v)) Mix_HaltChannel(v.channel);
}

bool IsPlaying(Voice v) { return Current(v) && Mix_Playing(v.channel) != 0; }

void SetVolume(Voice v, float volume) {
  if (Current(v)) Mix_Volume(v.channel, ToMixVolume(volume));
}

float Volume(Voice v) {
  if (!Current(v)) return -1.0f;
  return static_cast<float>(Mix_Volume(v.channel, -1)) / MIX_MAX_VOLUME;
}

void Update() {
  State& s = St();
  if (!s.open) return;
  for (size_t i = 0; i < s.channels.size(); ++i)
    if (s.channels[i].clip && !Mix_Playing(static_cast<int>(i))) s.channels[i].clip.reset();
  for (auto it = s.chunks.begin(); it != s.chunks.end();) {
    if (it->second.clip.expired()) {
      if (it->second.chunk) Mix_FreeChunk(it->second.chunk);
      it = s.chunks.erase(it);
    } else {
      ++it;
    }
  }
}

int convertedClips() { return static_cast<int>(St().chunks.size()); }

}  // namespace qh::Mixer
