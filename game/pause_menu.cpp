#include "game/pause_menu.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/pause.h"
#include "engine/input/input.h"
#include "engine/prefs/player_prefs.h"
#include "game/game_manager.h"
#include "profile/prefs_keys.h"

namespace {
// A key that was never stored reads as the default, so the first press writes the opposite of that
// default.
bool On(std::string_view key) { return qh::PlayerPrefs::GetInt(key, PrefsKeys::kSoundSwitchDefault) != 0; }
}  // namespace

void PauseMenu::Start() {
  if (PausePanel) PausePanel->SetActive(false);
  ShowSwitches();
}

void PauseMenu::ShowSwitches() {
  if (soundLabel) soundLabel->text = On(PrefsKeys::SoundOn) ? "Sound: on" : "Sound: off";
  if (musicLabel) musicLabel->text = On(PrefsKeys::MusicOn) ? "Music: on" : "Music: off";
}

// Escape (the back key maps to it) toggles the panel. Only OnGUI listens: it runs every
// frame, paused or not, so one press is seen once (Update and OnGUI both listening saw the
// opening press again and closed the panel in the same frame).
void PauseMenu::OnGUI() {
  if (!qh::Input::GetKeyDown(qh::KeyCode::Escape)) return;
  if (open_)
    ResumeBtn();
  else
    PauseBtn();
}

void PauseMenu::OnDestroy() {
  // Going away with the panel open must still release the pause held in this object's name.
  if (open_) qh::ResumeScene(this);
}

void PauseMenu::PauseBtn() {
  const GameManager* gm = GameManager::_instance.get();
  if (open_ || !gm || !gm->gameState) return;  // nothing to pause once a game has ended
  open_ = true;
  ShowSwitches();
  if (PausePanel) PausePanel->SetActive(true);
  qh::PauseScene(this);
  qh::Debug::Log("pause: open");
}

void PauseMenu::ResumeBtn() {
  // Makes a second call harmless, and lets PauseMenuBtn call this without checking whether the
  // panel is open.
  if (!open_) return;
  open_ = false;
  if (PausePanel) PausePanel->SetActive(false);
  qh::ResumeScene(this);
  qh::Debug::Log("pause: resume");
}

void PauseMenu::SoundBtn() {
  qh::PlayerPrefs::SetInt(PrefsKeys::SoundOn, On(PrefsKeys::SoundOn) ? 0 : 1);
  ShowSwitches();
}

void PauseMenu::MusicBtn() {
  qh::PlayerPrefs::SetInt(PrefsKeys::MusicOn, On(PrefsKeys::MusicOn) ? 0 : 1);
  ShowSwitches();
}

void PauseMenu::PauseMenuBtn() {
  GameManager* gm = GameManager::_instance.get();
  if (!gm) return;
  // Only a strictly higher score is written: with 120 stored, 120 changes nothing and 121 replaces
  // it.
  if (qh::PlayerPrefs::GetInt(PrefsKeys::UserBestScore, PrefsKeys::kUserBestScoreDefault) < gm->currentScore) {
    qh::Debug::Log("分数破记录了！");
    qh::PlayerPrefs::SetInt(PrefsKeys::UserBestScore, gm->currentScore);
  }
  // Closes the panel and releases the pause before the manager is asked to leave.
  ResumeBtn();
  gm->BackMainUI();
}

void PauseMenu::Dump(nlohmann::json& out) const { out["open"] = open_; }
