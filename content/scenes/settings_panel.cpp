// The settings corner: sound and music switches, and the wipe of all progress behind a
// question of its own.
#include <string>

#include "content/scenes/start_panels.h"
#include "content/scenes/ui_kit.h"
#include "content/start_resources.h"
#include "engine/render/ui_style.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/toggle.h"
#include "menu/menu_settings.h"
#include "menu/start_script.h"

namespace qh::content::start {
namespace {

using namespace ui;

// The given name goes to the switch itself and name + "Row" to the strip around it, as in
// "SoundToggle" and "SoundToggleRow". The caller stores the returned toggle.
Toggle* SwitchRow(GameObject* card, const char* name, const char* caption, const char* icon, float y) {
  GameObject* row = Rect(card, (std::string(name) + "Row").c_str(), {0.5f, 1.0f}, {0.0f, y}, {380.0f, 80.0f});
  AddRounded(row, Color{0.93f, 0.90f, 0.84f, 1.0f}, 24.0f)->raycastTarget = false;
  AddImage(Rect(row, "Icon", {0.0f, 0.5f}, {18.0f, 0.0f}, {44.0f, 44.0f}), kSecondary, MenuIcon(icon))
      ->raycastTarget = false;
  AddText(Rect(row, "Caption", {0.0f, 0.5f}, {76.0f, 0.0f}, {180.0f, 60.0f}), caption, 32, kInk,
          TextAnchor::MiddleLeft, true);
  GameObject* knob = Rect(row, name, {1.0f, 0.5f}, {-18.0f, 0.0f}, {104.0f, 52.0f});
  // The "off" picture is drawn all the time and takes the press. The "on" picture covers it and is
  // the toggle's graphic, so showing or hiding that one picture is enough to change the look.
  AddImage(knob, Colors::White, MenuIcon("SwitchOff"));
  GameObject* on = Fill(knob, "On");
  auto* onImage = AddImage(on, Colors::White, MenuIcon("SwitchOn"));
  onImage->raycastTarget = false;
  auto* toggle = knob->AddComponent<Toggle>();
  toggle->graphic = onImage;
  // Starts as on without calling listeners, so building the panel does not count as the player
  // flipping a switch.
  toggle->SetIsOnWithoutNotify(true);
  return toggle;
}

}  // namespace

GameObject* BuildSettingsPanel(GameObject* canvas, StartScript* menu, MenuSettings* settings) {
  const Panel p = MakePanel(canvas, "SettingsUI", {440.0f, 500.0f});
  Label(p.card, "SettingsTitle", "Settings", {0.5f, 1.0f}, {0.0f, -30.0f}, {360.0f, 60.0f}, 44, kPrimary, true);
  // The rows are 80 high and 96 apart, which leaves 16 between them.
  settings->soundToggle = SwitchRow(p.card, "SoundToggle", "Sound", "Speaker", -112.0f);
  settings->musicToggle = SwitchRow(p.card, "MusicToggle", "Music", "Note", -208.0f);
  Label(p.card, "ResetNote", "Start over from nothing:", {0.5f, 0.0f}, {0.0f, 120.0f}, {380.0f, 30.0f}, 22,
        kSecondary);
  // Only opens the question; the wipe itself hangs on the question's own button below.
  MakeButton(p.card, "ResetDataBtn", "Delete all progress", {0.5f, 0.0f}, {0.0f, 36.0f}, {340.0f, 72.0f}, kDanger,
             settings, "AskResetData", 28);
  AddCloseButton(p, "SettingsCloseBtn", menu);
  settings->SettingsUI = p.panel;

  // The question sits over the settings card. Its buttons belong to the question's
  // panel itself, so "Keep" closes exactly the question; "Keep" lies where the settings'
  // wipe button was, so a double tap keeps the progress.
  const Panel ask = MakePanel(canvas, "ConfirmResetUI", {440.0f, 420.0f}, -10.0f);
  Label(ask.card, "ConfirmResetTitle", "Delete all progress?", {0.5f, 1.0f}, {0.0f, -34.0f}, {400.0f, 56.0f}, 36,
        kDanger, true);
  Label(ask.card, "ConfirmResetText", "Your money, best score and hands\nwill be gone for good.",
        {0.5f, 1.0f}, {0.0f, -104.0f}, {400.0f, 80.0f}, 24, kInk);
  // Two calls on one click, added in this order: the menu's wipe, then the reload. The reload has
  // to come second, or the menu would come back before the progress is gone.
  Button* wipe = MakeButton(ask.panel, "ConfirmResetBtn", "Delete everything", {0.5f, 0.5f}, {0.0f, -40.0f},
                            {340.0f, 76.0f}, kDanger, menu, "ResetData", 30);
  wipe->onClick.AddPersistent(settings, "ReloadMenu");
  MakeButton(ask.panel, "ConfirmResetCancelBtn", "Keep my progress", {0.5f, 0.5f}, {0.0f, -152.0f}, {340.0f, 72.0f},
             kSecondary, menu, "CloseBtn", 28);
  // The return value covers only the settings panel, so the question is handed over here.
  settings->ConfirmResetUI = ask.panel;
  return p.panel;
}

}  // namespace qh::content::start
