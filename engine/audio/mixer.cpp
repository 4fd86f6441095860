/*
 * Plays clips on numbered device channels, with all state in one static State used from the main
 * thread. Opening a device, directly or through OpenInBackground and Poll, sizes the channel list.
 * Play then fetches or converts the clip's buffer, takes the first idle channel and returns its
 * number with a fresh serial. Later calls act on a voice only while that serial still matches.
 * Update must run regularly, since it is what releases finished clips and their buffers.
 */
#include "engine/audio/mixer.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "engine/core/log.h"

namespace qh::Mixer {
namespace {

// The weak pointer keeps this cache from prolonging a clip's life. An entry with a null buffer is
// kept too, so a clip the device refused is neither converted nor logged again while it lives.
struct Converted {
  std::weak_ptr<AudioClip> clip;
  std::unique_ptr<AudioDevice::Buffer> buffer;  // null: the device could not take it
};

struct Channel {
  std::uint64_t serial = 0;
  std::shared_ptr<AudioClip> clip;  // kept alive while it plays
  float volume = 0.0f;
};

struct Opened {
  std::unique_ptr<AudioDevice> device;
  std::string error;
};

struct State {
  std::unique_ptr<AudioDevice> device;
  std::future<Opened> opening;
  bool warnedBusy = false;
  std::uint64_t nextSerial = 1;  // runs on across opens, so an old voice never matches
  std::unordered_map<const AudioClip*, Converted> buffers;
  std::vector<Channel> channels;
};

State& St() {
  static State s;
  return s;
}

const AudioDevice::Buffer* BufferFor(const std::shared_ptr<AudioClip>& clip) {
  State& s = St();
  auto it = s.buffers.find(clip.get());
  if (it != s.buffers.end()) {
    // The map is keyed by address, which a new clip may reuse after an old one is freed; an
    // expired pointer locks to null and fails this comparison.
    if (it->second.clip.lock() == clip) return it->second.buffer.get();
    s.buffers.erase(it);  // a new clip at a freed clip's address
  }
  const SoundData& d = clip->data();
  Converted c{clip, nullptr};
  if (!d.samples.empty() && d.sampleRate > 0) {
    std::string error;
    c.buffer = s.device->Upload(d, &error);
    if (!c.buffer) Debug::LogWarning("sound " + clip->name() + " cannot be converted: " + error);
  }
  return (s.buffers[clip.get()] = std::move(c)).buffer.get();
}

// For example, voice {3, 7} goes stale once channel 3 is started again with serial 9. A sound that
// merely ended keeps its serial, so its voice stays current until the channel is reused.
bool Current(Voice v) {
  const State& s = St();
  return s.device && v.channel >= 0 && v.channel < static_cast<int>(s.channels.size()) &&
         s.channels[static_cast<size_t>(v.channel)].serial == v.serial;
}

}  // namespace

bool Open(std::string* error, const char* driver) {
  if (isOpen()) return true;
  return Open(OpenAudioDevice(error, driver));
}

bool Open(std::unique_ptr<AudioDevice> device) {
  State& s = St();
  if (!device) return false;
  if (s.device) Close();
  // The count is read before the move below empties device.
  s.channels.assign(static_cast<size_t>(std::max(0, device->channels())), Channel{});
  s.device = std::move(device);
  s.warnedBusy = false;
  return true;
}

void OpenInBackground() {
  State& s = St();
  if (s.device || s.opening.valid()) return;
  // Captures nothing and leaves State alone, so the worker shares no data with the main thread;
  // the result travels through the future.
  auto open = [] {
    Opened o;
    o.device = OpenAudioDevice(&o.error, nullptr);
    return o;
  };
  try {
    s.opening = std::async(std::launch::async, open);
  } catch (const std::system_error&) {
    s.opening = std::async(std::launch::deferred, open);  // no thread to be had: at the next Poll()
  }
}

bool isOpening() { return St().opening.valid(); }

void Poll() {
  State& s = St();
  // A deferred task reports deferred rather than timeout, so it passes this test and get() runs
  // the opening right here.
  if (!s.opening.valid() || s.opening.wait_for(std::chrono::seconds(0)) == std::future_status::timeout) return;
  Opened o = s.opening.get();
  if (!o.device) Debug::LogWarning("sound: no audio device (" + o.error + "); running silent");
  Open(std::move(o.device));
}

void Close() {
  State& s = St();
  if (s.opening.valid()) s.opening.get();  // its device closes as it goes
  if (!s.device) return;
  for (int ch = 0; ch < static_cast<int>(s.channels.size()); ++ch) s.device->Halt(ch);
  s.channels.clear();
  s.buffers.clear();  // the device's buffers go before the device
  s.device.reset();
}

bool isOpen() { return St().device != nullptr; }

Voice Play(const std::shared_ptr<AudioClip>& clip, float volume, bool loop) {
  State& s = St();
  if (!s.device || !clip) return {};
  const AudioDevice::Buffer* buffer = BufferFor(clip);
  if (!buffer) return {};
  int ch = 0;
  while (ch < static_cast<int>(s.channels.size()) && s.device->Playing(ch)) ++ch;
  if (ch == static_cast<int>(s.channels.size())) {
    if (!s.warnedBusy) Debug::LogWarning("sound: all channels busy; dropping " + clip->name());
    // Set once per opened device, so a crowded scene logs a single warning instead of one per
    // dropped sound.
    s.warnedBusy = true;
    return {};
  }
  Channel& c = s.channels[static_cast<size_t>(ch)];
  c.serial = s.nextSerial++;
  c.clip = clip;
  c.volume = std::clamp(volume, 0.0f, 1.0f);
  s.device->Start(ch, *buffer, c.volume, loop);
  return {ch, c.serial};
}

void Stop(Voice v) {
  // The channel keeps its clip reference until the next Update finds it silent.
  if (Current(v)) St().device->Halt(v.channel);
}

bool IsPlaying(Voice v) { return Current(v) && St().device->Playing(v.channel); }

void SetVolume(Voice v, float volume) {
  if (!Current(v)) return;
  Channel& c = St().channels[static_cast<size_t>(v.channel)];
  c.volume = std::clamp(volume, 0.0f, 1.0f);
  St().device->SetVolume(v.channel, c.volume);
}

float Volume(Voice v) { return Current(v) ? St().channels[static_cast<size_t>(v.channel)].volume : -1.0f; }

void Update() {
  State& s = St();
  if (!s.device) return;
  // Finished channels let go first, so a clip whose last holder was its channel has already
  // expired when the buffers are swept below. A clip still playing is held by its channel, which
  // keeps its buffer in place.
  for (size_t i = 0; i < s.channels.size(); ++i)
    if (s.channels[i].clip && !s.device->Playing(static_cast<int>(i))) s.channels[i].clip.reset();
  std::erase_if(s.buffers, [](const auto& entry) { return entry.second.clip.expired(); });
}

int convertedClips() { return static_cast<int>(St().buffers.size()); }

}  // namespace qh::Mixer
