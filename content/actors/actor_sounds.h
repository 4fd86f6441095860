#pragma once
// The sounds the actors' own audio sources carry. Built once, shared.
#include <memory>

#include "engine/audio/audio_clip.h"

namespace qh::content::actors {
// The paper swish of a grab (the hand's source).
std::shared_ptr<AudioClip> GrabSwishClip();
}  // namespace qh::content::actors
