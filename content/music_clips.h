#pragma once
// The music loops as clips. Composing one takes tens of milliseconds, so the first ask
// starts it off the main thread (the browser has no threads: there it is composed at the
// next frame's hand-over, never on the frame that asked) and the loop lands on a later
// frame; a deterministic run waits for it at that frame. The samples are kept for the
// run, so a scene that comes back has its music at once; the clip (and the mixer's copy
// of it in the device's format) lives only while a scene holds it.
#include <memory>
#include <string>
#include <string_view>

#include "engine/audio/audio_clip.h"
#include "engine/core/scene.h"

namespace qh::content {

// The loop of that name (see content/gen/music.cpp), or null while it is being composed;
// null, with one log line, for a name the table does not have.
std::shared_ptr<AudioClip> MusicClip(std::string_view name);

// A scene's music: an object "Music" with a looping source on the music bus playing that loop.
void AddSceneMusic(Scene& scene, std::string tune);

}  // namespace qh::content
