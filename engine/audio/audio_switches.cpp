/*
 * Maps each audio bus to a player preference that switches it on or off.
 */
#include "engine/audio/audio_switches.h"

#include "engine/prefs/player_prefs.h"

namespace qh::AudioSwitches {
namespace {
struct Keys {
  std::string effects;
  std::string music;
};
Keys& keys() {
  static Keys k;
  return k;
}
}  // namespace

void Bind(std::string effectsKey, std::string musicKey) {
  keys().effects = std::move(effectsKey);
  keys().music = std::move(musicKey);
}

bool IsOn(AudioBus bus) {
  const std::string& key = bus == AudioBus::Music ? keys().music : keys().effects;
  // A bus counts as on while it has no key, or its preference was never stored.
  return key.empty() || PlayerPrefs::GetInt(key, 1) != 0;
}

}  // namespace qh::AudioSwitches
