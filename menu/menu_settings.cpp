/*
 * Ties each settings toggle to a stored 0 or 1, opens the settings and confirmation panels, and
 * reloads the start scene.
 */
#include "menu/menu_settings.h"

#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/prefs/player_prefs.h"
#include "profile/prefs_keys.h"

namespace {

void Bind(const qh::Ref<qh::Toggle>& toggle, std::string_view key) {
  if (!toggle) return;
  // Set silently and before the listener exists, so showing the stored value does not write it
  // back.
  toggle->SetIsOnWithoutNotify(qh::PlayerPrefs::GetInt(key, PrefsKeys::kSoundSwitchDefault) != 0);
  // The listener keeps only a view of key, so the key's text must outlive it.
  toggle->onValueChanged.AddListener([key](bool on) {
    qh::PlayerPrefs::SetInt(key, on ? 1 : 0);
    qh::Debug::Log(std::string(key) + " = " + (on ? "1" : "0"));
  });
}

}  // namespace

void MenuSettings::Start() {
  Bind(soundToggle, PrefsKeys::SoundOn);
  Bind(musicToggle, PrefsKeys::MusicOn);
}

void MenuSettings::ShowSettingsUI() {
  if (SettingsUI) SettingsUI->SetActive(true);
}

void MenuSettings::AskResetData() {
  if (ConfirmResetUI) ConfirmResetUI->SetActive(true);
}

void MenuSettings::ReloadMenu() { qh::SceneManager::LoadScene("01_Start"); }
