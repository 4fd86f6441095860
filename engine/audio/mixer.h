#pragma once
// The sound device, through SDL2_mixer. Clips are converted to the device's format the
// first time they play and kept while the game holds them. Without a device everything
// here is a quiet no-op, so the game runs silent. Headless runs never open it.
// Thread: main only.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"

namespace qh::Mixer {

// Opens the default device (or the named SDL audio driver: "dummy", "disk"...). False,
// with error set, when there is none.
bool Open(std::string* error, const char* driver = nullptr);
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
void SetVolume(Voice voice, float volume);
// The voice's channel volume, 0 to 1; -1 for a stale voice.
float Volume(Voice voice);
// Once a frame: frees converted clips nobody holds any more.
void Update();
int convertedClips();

}  // namespace qh::Mixer
