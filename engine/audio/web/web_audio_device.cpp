// The browser's sound device: Web Audio. A clip becomes an AudioBuffer; each channel plays
// one buffer source through its own gain. Browsers keep audio suspended until the player
// touches the page, so the context is resumed on the first touch, click or key.
#include <emscripten/emscripten.h>

#include "engine/audio/audio_device.h"

namespace qh {
namespace {

// Sizes both the script's voice array and the channel list the mixer builds from channels().
constexpr int kChannels = 32;

// clang-format off
EM_JS(int, qh_audio_open, (int channels), {
  const AC = globalThis.AudioContext || globalThis.webkitAudioContext;
  if (!AC) return 0;
  let ctx;
  try { ctx = new AC(); } catch (e) { return 0; }
  const audio = { ctx: ctx, buffers: new Map(), nextId: 1, voices: new Array(channels).fill(null) };
  Module.qhAudio = audio;
  const unlock = () => {
    if (ctx.state !== "running") ctx.resume().catch(() => {});
    if (ctx.state === "running") {
      // Removal needs the same function and capture flag as the registration. resume() finishes
      // later, so the listeners usually outlast the first gesture and go at the next one that
      // finds the context running.
      for (const type of ["touchstart", "touchend", "mousedown", "keydown"]) document.removeEventListener(type, unlock, true);
    }
  };
  for (const type of ["touchstart", "touchend", "mousedown", "keydown"]) document.addEventListener(type, unlock, true);
  return 1;
});

// Clearing the record makes any later call from C++ do nothing or return 0.
EM_JS(void, qh_audio_close, (), {
  const a = Module.qhAudio;
  if (!a) return;
  a.voices.forEach((v) => { if (v) try { v.src.stop(); } catch (e) {} });
  a.ctx.close().catch(() => {});
  Module.qhAudio = null;
});

// The buffer's id, or 0 when the context cannot take the samples.
EM_JS(int, qh_audio_upload, (const short* samples, int count, int rate), {
  const a = Module.qhAudio;
  if (!a) return 0;
  try {
    // Throws for an empty clip or a rate the browser does not support; the catch turns that into
    // id 0.
    const buffer = a.ctx.createBuffer(1, count, rate);
    const data = buffer.getChannelData(0);
    // The pointer is a byte address while HEAP16 is indexed in 16-bit units, so address 4096
    // becomes index 2048. The samples are copied before returning, so the caller need not keep
    // them.
    const pcm = HEAP16.subarray(samples >> 1, (samples >> 1) + count);
    // Maps 16-bit samples into -1 up to just under 1: -32768 gives -1, 16384 gives 0.5.
    for (let i = 0; i < count; ++i) data[i] = pcm[i] / 32768;
    // Ids start at 1, which leaves 0 free to mean failure.
    const id = a.nextId++;
    a.buffers.set(id, buffer);
    return id;
  } catch (e) {
    return 0;
  }
});

EM_JS(void, qh_audio_forget, (int id), {
  if (Module.qhAudio) Module.qhAudio.buffers.delete(id);
});

// A source node can be started only once, so each play builds a new one. Its ended handler marks
// its own voice object, so a late event from a replaced source cannot mark the new sound as
// finished.
EM_JS(void, qh_audio_start, (int channel, int id, float volume, int loop), {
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
  const voice = { src: src, gain: gain, playing: true };
  src.onended = () => { voice.playing = false; };
  a.voices[channel] = voice;
  src.start();
});

// Acts on a channel's voice (0 asks, 1 halts, 2 sets the volume); whether it still plays.
EM_JS(int, qh_audio_voice, (int channel, int action, float volume), {
  const a = Module.qhAudio;
  const v = a && a.voices[channel];
  if (!v) return 0;
  if (action === 1) { try { v.src.stop(); } catch (e) {} v.playing = false; }
  if (action === 2) v.gain.gain.value = volume;
  return v.playing ? 1 : 0;
});
// clang-format on

enum Action { kQuery = 0, kHalt = 1, kVolume = 2 };

// Owns one id in the script's buffer map; destroying it drops the entry so the browser can reclaim
// the samples.
class WebBuffer final : public AudioDevice::Buffer {
 public:
  explicit WebBuffer(int id) : id(id) {}
  ~WebBuffer() override { qh_audio_forget(id); }
  const int id;
};

// Has no fields of its own: its state is the Module.qhAudio record, which the destructor closes.
class WebAudioDevice final : public AudioDevice {
 public:
  ~WebAudioDevice() override { qh_audio_close(); }
  int channels() const override { return kChannels; }

  std::unique_ptr<Buffer> Upload(const SoundData& d, std::string* error) override {
    const int id = qh_audio_upload(d.samples.data(), static_cast<int>(d.samples.size()), d.sampleRate);
    if (id) return std::make_unique<WebBuffer>(id);
    if (error) *error = "the browser refuses its samples";
    return nullptr;
  }
  void Start(int channel, const Buffer& buffer, float volume, bool loop) override {
    // The cast requires a buffer that came from this device's Upload.
    qh_audio_start(channel, static_cast<const WebBuffer&>(buffer).id, volume, loop ? 1 : 0);
  }
  // The script clears the playing flag itself rather than waiting for the ended event, so Playing
  // is false right after a halt.
  void Halt(int channel) override { qh_audio_voice(channel, kHalt, 0.0f); }
  bool Playing(int channel) const override { return qh_audio_voice(channel, kQuery, 0.0f) != 0; }
  void SetVolume(int channel, float volume) override { qh_audio_voice(channel, kVolume, volume); }
};

}  // namespace

// The driver name is ignored. Success means a context exists, though it may stay silent until the
// player's first gesture.
std::unique_ptr<AudioDevice> OpenAudioDevice(std::string* error, const char*) {
  if (qh_audio_open(kChannels)) return std::make_unique<WebAudioDevice>();
  if (error) *error = "this browser has no Web Audio";
  return nullptr;
}

}  // namespace qh
