#pragma once
// The game's sounds on a device (audio_device.h): voices on numbered channels, each clip
// put in the device's form the first time it plays and kept while the game holds it.
// Without a device everything here is a quiet no-op, so the game runs silent. Headless
// runs never open one. Thread: main only (a device opened in the background is made on
// its own thread and handed over here).
#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"

namespace qh::Mixer {

// Opens the platform's device (or the named SDL audio driver: "dummy", "disk"...). False,
// with error set, when there is none.
bool Open(std::string* error, const char* driver = nullptr);
// Plays on the given device (tests). False when it is null.
bool Open(std::unique_ptr<AudioDevice> device);
// Opens the platform's default device on a worker thread, since a sound system can take a
// tenth of a second to answer (or to say there is no card), which a first frame should
// not wait for. The mixer stays closed, sounds unheard, until the first Poll() after the
// device is ready; a failure is logged there.
void OpenInBackground();
// From OpenInBackground() until Poll() has taken its outcome.
bool isOpening();
// Once a frame: takes over the device opened in the background once it is ready.
void Poll();
// Also waits for a device still opening, and closes it.
void Close();
bool isOpen();

// One playing sound; a stale voice (its channel reused since) is ignored everywhere.
struct Voice {
  int channel = -1;
  std::uint64_t serial = 0;
  explicit operator bool() const { return channel >= 0; }
};

// An empty voice when closed, when the clip is empty, or when all channels are busy.
Voice Play(const std::shared_ptr<AudioClip>& clip, float volume, bool loop);
void Stop(Voice voice);
bool IsPlaying(Voice voice);
// Volumes are 0 to 1; others are clamped.
void SetVolume(Voice voice, float volume);
// The voice's volume, 0 to 1; -1 for a stale voice.
float Volume(Voice voice);
// Once a frame: lets go of finished voices' clips and frees the device's form of clips
// nobody holds any more.
void Update();
int convertedClips();

}  // namespace qh::Mixer
