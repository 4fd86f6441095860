#pragma once
// The player's two switches: sound effects and music. Each follows an integer in the
// settings store (0 off, anything else on, missing on), read afresh whenever a source
// plays or syncs, so a change made in one scene holds in every scene at once. Which keys
// these are is the game's choice; unbound, a bus is always on.
#include <string>

namespace qh {

enum class AudioBus { Effects, Music };

namespace AudioSwitches {

void Bind(std::string effectsKey, std::string musicKey);
bool IsOn(AudioBus bus);

}  // namespace AudioSwitches
}  // namespace qh
