/*
 * Registers the game's content with the engine, once however often it is asked, and names the
 * start scene, the only scene whose art is drawn ahead; other names are ignored.
 */
#include "content/content.h"

#include "content/ads/house_ads.h"
#include "content/scenes/scenes.h"
#include "engine/audio/audio_switches.h"
#include "profile/prefs_keys.h"

namespace qh::content {

void RegisterContent() {
  static bool done = false;
  if (done) return;
  done = true;
  AudioSwitches::Bind(std::string(PrefsKeys::SoundOn), std::string(PrefsKeys::MusicOn));
  RegisterHouseAdCreatives();
  RegisterPlaySceneAds();
  RegisterScenes();
}

const char* StartSceneName() { return "01_Start"; }

void BakeAheadFor(std::string_view scene) {
  if (scene == StartSceneName()) BakeStartSceneAhead();
}

}  // namespace qh::content
