#pragma once
// The start menu's settings corner: the sound and music switches, stored at once, and
// the way to the wipe of all progress, which first asks (one stray tap must not cost a
// player their money). The wipe itself is StartScript::ResetData; ReloadMenu then shows
// the emptied store.
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/ui/toggle.h"

class MenuSettings : public qh::Behaviour {
  QH_TYPE(MenuSettings)
 public:
  qh::Ref<qh::GameObject> SettingsUI;
  qh::Ref<qh::GameObject> ConfirmResetUI;
  qh::Ref<qh::Toggle> soundToggle;
  qh::Ref<qh::Toggle> musicToggle;

  void Start() override;

  void ShowSettingsUI();
  void AskResetData();
  void ReloadMenu();

  QH_METHODS(MenuSettings, QH_METHOD(ShowSettingsUI), QH_METHOD(AskResetData), QH_METHOD(ReloadMenu))
};
