/*
 * Keeps its own object alive across scene loads and can delete all stored settings.
 */
#include "menu/start_scene_data.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/prefs/player_prefs.h"

void StartSceneData::Start() {
  _instance = this;
  qh::DontDestroyOnLoad(&gameObject());
}

void StartSceneData::ResetData() { qh::PlayerPrefs::DeleteAll(); }
