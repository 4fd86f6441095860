// The sound device in the browser: Web Audio. A clip becomes an AudioBuffer the first time
// it plays; each voice is a buffer source through its own gain. Browsers keep audio
// suspended until the player touches the page, so the context is resumed on the first
// touch, click or key. Thread: main only.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "engine/audio/mixer.h"
#include "engine/core/log.h"

namespace qh::Mixer {
namespace {

// Sizes both the script's voices array and the C++ channels vector, so one index names the same
// channel on each side.
constexpr int kChannels = 32;

// clang-format off
EM_JS(int, qh_audio_open, (int channels), {
  const AC = globalThis.AudioContext || globalThis.webkitAudioContext;
  if (!AC) return 0;
  let ctx;
  try { ctx = new AC(); } catch (e) { return 0; }
  const audio = { ctx: ctx, buffers: new Map(), voices: new Array(channels).fill(null) };
  Module.qhAudio = audio;
  const unlock = () => {
    if (ctx.state !== "running") ctx.resume().catch(() => {});
    if (ctx.state === "running") {
      // resume() finishes later, so the state is often still suspended right after the call. The
      // listeners therefore stay until an event finds the context running. Removal has to repeat
      // the capture flag, or nothing is removed.
      for (const type of ["touchstart", "touchend", "mousedown", "keydown"]) document.removeEventListener(type, unlock, true);
    }
  };
  for (const type of ["touchstart", "touchend", "mousedown", "keydown"]) document.addEventListener(type, unlock, true);
  return 1;
});

EM_JS(void, qh_audio_close, (), {
  const a = Module.qhAudio;
  if (!a) return;
  a.voices.forEach((v) => { if (v) try { v.src.stop(); } catch (e) {} });
  a.ctx.close().catch(() => {});
  Module.qhAudio = null;
});

EM_JS(int, qh_audio_upload, (int id, const short* samples, int count, int rate), {
  const a = Module.qhAudio;
  if (!a) return 0;
  try {
    const buffer = a.ctx.createBuffer(1, count, rate);
    const data = buffer.getChannelData(0);
    // The pointer is a byte address, while HEAP16 counts 16-bit elements: address 4096 becomes
    // index 2048. The subarray is only a view of the heap, so the samples are copied out before
    // returning.
    const pcm = HEAP16.subarray(samples >> 1, (samples >> 1) + count);
    // Scales to the float range Web Audio expects: -32768 gives -1, 16384 gives 0.5.
    for (let i = 0; i < count; ++i) data[i] = pcm[i] / 32768;
    a.buffers.set(id, buffer);
    return 1;
  } catch (e) {
    // createBuffer throws on a sample rate or length it does not support; the caller gets 0 and
    // remembers the failure.
    return 0;
  }
});

EM_JS(void, qh_audio_forget, (int id), {
  if (Module.qhAudio) Module.qhAudio.buffers.delete(id);
});

// The serial crosses as a double, which is exact up to 2^53. The onended callback holds its own
// voice object, so a late event from a replaced source marks the old voice and not the channel's
// new one.
EM_JS(void, qh_audio_play, (int id, int channel, double serial, float volume, int loop), {
  const a = Module.qhAudio;
  const buffer = a && a.buffers.get(id);
  if (!buffer) return;
  const old = a.voices[channel];
  if (old) try { old.src.stop(); } catch (e) {}
  const src = a.ctx.createBufferSource();
  src.buffer = buffer;
  src.loop = !!loop;
  const gain = a.ctx.createGain();
  gain.gain.value = volume;
  src.connect(gain).connect(a.ctx.destination);
  const voice = { serial: serial, src: src, gain: gain, playing: true };
  src.onended = () => { voice.playing = false; };
  a.voices[channel] = voice;
  src.start();
});

// Acts on a voice if the serial still matches, then reports whether it is playing, so a query is a
// call with no action. Stopping clears the flag at once because onended arrives only later.
EM_JS(int, qh_audio_voice, (int channel, double serial, int action, float volume), {
  const a = Module.qhAudio;
  const v = a && a.voices[channel];
  if (!v || v.serial !== serial) return 0;
  if (action === 1) { try { v.src.stop(); } catch (e) {} v.playing = false; }
  if (action === 2) v.gain.gain.value = volume;
  return v.playing ? 1 : 0;
});
// clang-format on

struct Uploaded {
  // Weak, so the cache does not keep a clip alive; Update drops the entry once it expires.
  std::weak_ptr<AudioClip> clip;
  int id = 0;
  // False records a failed or empty clip, so later plays neither retry the upload nor log again.
  bool ok = false;
};

struct Channel {
  std::uint64_t serial = 0;
  std::shared_ptr<AudioClip> clip;  // kept alive while it plays
};

struct State {
  bool open = false;
  bool warnedBusy = false;
  // Close does not reset this, so a voice from before a reopening cannot match a new one.
  std::uint64_t nextSerial = 1;
  int nextId = 1;
  std::unordered_map<const AudioClip*, Uploaded> buffers;
  std::vector<Channel> channels;
};

State& St() {
  static State s;
  return s;
}

enum Action { kQuery = 0, kStop = 1, kVolume = 2 };

// Returns the script-side buffer id, uploading on first use, or 0 when the clip cannot play. Ids
// start at 1 to leave 0 free for that. The map key is a bare address, so the weak pointer has to
// confirm it is still the same clip.
int BufferFor(const std::shared_ptr<AudioClip>& clip) {
  State& s = St();
  auto it = s.buffers.find(clip.get());
  if (it != s.buffers.end()) {
    if (it->second.clip.lock() == clip) return it->second.ok ? it->second.id : 0;
    qh_audio_forget(it->second.id);  // a new clip at a freed clip's address
    s.buffers.erase(it);
  }
  const SoundData& d = clip->data();
  Uploaded u{clip, s.nextId++, false};
  // The checks run first, so an empty clip never reaches the script and is cached as not ok
  // without a warning.
  u.ok = !d.samples.empty() && d.sampleRate > 0 &&
         qh_audio_upload(u.id, d.samples.data(), static_cast<int>(d.samples.size()), d.sampleRate);
  if (!u.ok && !d.samples.empty()) Debug::LogWarning("sound " + clip->name() + " cannot be converted for the browser");
  s.buffers[clip.get()] = u;
  return u.ok ? u.id : 0;
}

bool Current(Voice v) {
  const State& s = St();
  return s.open && v.channel >= 0 && v.channel < static_cast<int>(s.channels.size()) &&
         s.channels[static_cast<size_t>(v.channel)].serial == v.serial;
}

bool Playing(int channel, std::uint64_t serial) {
  return qh_audio_voice(channel, static_cast<double>(serial), kQuery, 0.0f) != 0;
}

}  // namespace

bool Open(std::string* error, const char*) {
  State& s = St();
  if (s.open) return true;
  if (!qh_audio_open(kChannels)) {
    if (error) *error = "this browser has no Web Audio";
    return false;
  }
  s.channels.assign(kChannels, Channel{});
  s.open = true;
  s.warnedBusy = false;
  return true;
}

void Close() {
  State& s = St();
  if (!s.open) return;
  // Drops the script's buffers along with its context, so the entries need no separate forgetting.
  qh_audio_close();
  s.buffers.clear();
  s.channels.clear();
  s.open = false;
}

bool isOpen() { return St().open; }

Voice Play(const std::shared_ptr<AudioClip>& clip, float volume, bool loop) {
  State& s = St();
  if (!s.open || !clip) return {};
  const int id = BufferFor(clip);
  if (!id) return {};
  int ch = -1;
  // Takes the lowest channel that is unused or whose sound has ended, even if Update has not yet
  // released its clip.
  for (size_t i = 0; i < s.channels.size() && ch < 0; ++i)
    if (!s.channels[i].clip || !Playing(static_cast<int>(i), s.channels[i].serial)) ch = static_cast<int>(i);
  if (ch < 0) {
    // Logged once per opening, since a crowded scene could otherwise repeat it on each play.
    if (!s.warnedBusy) Debug::LogWarning("sound: all channels busy; dropping " + clip->name());
    s.warnedBusy = true;
    return {};
  }
  Channel& c = s.channels[static_cast<size_t>(ch)];
  c.serial = s.nextSerial++;
  c.clip = clip;
  qh_audio_play(id, ch, static_cast<double>(c.serial), std::clamp(volume, 0.0f, 1.0f), loop ? 1 : 0);
  return {ch, c.serial};
}

void Stop(Voice v) {
  if (Current(v)) qh_audio_voice(v.channel, static_cast<double>(v.serial), kStop, 0.0f);
}

bool IsPlaying(Voice v) { return Current(v) && Playing(v.channel, v.serial); }

void SetVolume(Voice v, float volume) {
  if (Current(v)) qh_audio_voice(v.channel, static_cast<double>(v.serial), kVolume, std::clamp(volume, 0.0f, 1.0f));
}

void Update() {
  State& s = St();
  if (!s.open) return;
  // Finished channels let go of their clips first. A clip held only by its channel then expires in
  // time for the loop below to forget its buffer in the same call.
  for (size_t i = 0; i < s.channels.size(); ++i)
    if (s.channels[i].clip && !Playing(static_cast<int>(i), s.channels[i].serial)) s.channels[i].clip.reset();
  for (auto it = s.buffers.begin(); it != s.buffers.end();) {
    if (it->second.clip.expired()) {
      qh_audio_forget(it->second.id);
      it = s.buffers.erase(it);
    } else {
      ++it;
    }
  }
}

int convertedClips() { return static_cast<int>(St().buffers.size()); }

}  // namespace qh::Mixer
