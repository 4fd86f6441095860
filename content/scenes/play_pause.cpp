// The pause control of the play screens: a corner button and the panel it opens
// (PauseMenu does the work), popping in as the result boards do.
#include "content/scenes/play_pause.h"

#include "content/scenes/ui_kit.h"
#include "engine/ui/button.h"
#include "game/panel_pop_in.h"
#include "game/pause_menu.h"

namespace qh::content {

GameObject* BuildPauseMenu(GameObject* canvas, bool childMode) {
  using namespace ui;
  const Look& look = LookFor(childMode);
  GameObject* menuObject = Rect(canvas, "PauseMenu", {0.5f, 0.5f}, {0.0f, 0.0f}, {1.0f, 1.0f});
  auto* menu = menuObject->AddComponent<PauseMenu>();
  Button* button = MakeButton(canvas, "PauseBtn", "II", {1.0f, 1.0f}, {-14.0f, -14.0f}, {72.0f, 72.0f}, look.pill, menu, "PauseBtn", 32);
  GameObject* card = ModalCard(canvas, "PausePanel", {420.0f, 560.0f}, 0.0f, look.backdrop);
  Label(card, "PauseTitle", "Paused", {0.5f, 1.0f}, {0.0f, -36.0f}, {380.0f, 64.0f}, 48, kInk, true);
  MakeButton(card, "ResumeBtn", "Resume", {0.5f, 1.0f}, {0.0f, -130.0f}, {340.0f, 84.0f}, look.primary, menu,
             "ResumeBtn", 36);
  Button* sound = MakeButton(card, "SoundBtn", "Sound: on", {0.5f, 1.0f}, {0.0f, -236.0f}, {300.0f, 64.0f},
                             look.secondary, menu, "SoundBtn", 28);
  Button* music = MakeButton(card, "MusicBtn", "Music: on", {0.5f, 1.0f}, {0.0f, -316.0f}, {300.0f, 64.0f},
                             look.secondary, menu, "MusicBtn", 28);
  MakeButton(card, "PauseMenuBtn", "Menu", {0.5f, 0.0f}, {0.0f, 34.0f}, {220.0f, 58.0f}, look.secondary, menu,
             "PauseMenuBtn", 26);
  menu->PausePanel = card->parent();
  // The panel opens while the scene's behaviours stand, so its pop-in runs on the menu's
  // object, which has been running since the first frame.
  auto* pop = menuObject->AddComponent<PanelPopIn>();
  pop->panel = card->parent();
  pop->card = card;
  menu->soundLabel = sound->gameObject().GetComponentInChildren<Text>(true);
  menu->musicLabel = music->gameObject().GetComponentInChildren<Text>(true);
  return &button->gameObject();
}

}  // namespace qh::content
