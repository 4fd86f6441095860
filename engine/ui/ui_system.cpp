/*
 * Does the interface's work for each frame and gives the harness its way in. AfterUpdate runs in
 * one fixed order, from placing through pointer handling to display, so each stage sees what the
 * one before it did. Press finds its control by name among the live Selectables and Type goes to
 * the focused field, neither through a raycast. Both tell the script observer first.
 */
#include "engine/ui/ui_system.h"

#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/gui.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_pointer.h"
#include "engine/ui/ui_registry.h"

namespace qh::UISystem {
void AfterUpdate(float dt) {
  // Before the pointer, so that a press is tested against this frame's places.
  ui::LayoutGroups().ForEachLive([](VerticalLayoutGroup& g) { g.Layout(); });
  ui::HandlePointer();
  ui::ScrollRects().ForEachLive([dt](ScrollRect& s) { s.LateStep(dt); });
  // Last, so what the pointer changed this frame also shows this frame.
  ui::Selectables().ForEachLive([](Selectable& s) {
    s.ApplyTint();
    if (auto* t = dynamic_cast<Toggle*>(&s)) t->Sync();
    if (auto* f = dynamic_cast<InputField*>(&s)) f->SyncDisplay();
  });
}

void BeginGUI() { GUI::ClearLabels(); }

bool PressBeganOnControl() { return ui::PressBeganOnControl(); }

namespace {
std::function<void(bool, std::string_view)>& ScriptObserver() {
  static std::function<void(bool, std::string_view)> observer;
  return observer;
}
}  // namespace

// Replaces the observer set before; an empty function turns observing off.
void SetScriptObserver(std::function<void(bool press, std::string_view text)> observer) {
  ScriptObserver() = std::move(observer);
}

bool Press(std::string_view name, std::string* error) {
  // Told before the checks, so a press that then fails is reported too.
  if (ScriptObserver()) ScriptObserver()(true, name);
  std::vector<Selectable*> found;
  for (Selectable* s : ui::Selectables().items())
    if (s->alive() && s->gameObject().alive() && s->isActiveAndEnabled() && s->gameObject().name == name)
      found.push_back(s);
  auto fail = [error](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  if (found.empty()) return fail("press: no active control (Button, Toggle or InputField) named '" + std::string(name) + "'");
  // Inactive namesakes were left out above, so two "Play" buttons with one hidden still give a
  // single match.
  if (found.size() > 1)
    return fail("press: " + std::to_string(found.size()) + " active controls named '" + std::string(name) +
                "'; the name must be unique");
  Selectable* s = found.front();
  if (!s->IsInteractable()) return fail("press: control '" + std::string(name) + "' is not interactable");
  // Pressing another control ends the edit of the focused field, as a real press would.
  InputField* focused = FocusedInputField();
  if (focused && focused != s) focused->DeactivateInputField();
  // Shares ownership for the length of the press, as a listener may destroy the control.
  auto keep = s->shared_from_this();
  s->Press();
  return true;
}

void Type(std::string_view text) {
  if (ScriptObserver()) ScriptObserver()(false, text);
  InputField* f = FocusedInputField();
  // A focused field that is disabled or hidden takes no text either.
  if (!f || !f->isActiveAndEnabled()) {
    Debug::LogWarning("type: no input field is focused; '" + std::string(text) + "' was dropped");
    return;
  }
  f->Type(text);
}

void Reset() {
  ui::ResetPointer();
  EventSystem::SetSelectedGameObject(nullptr);
  if (InputField* f = FocusedInputField()) f->DeactivateInputField();
  GUI::ClearLabels();
}

}  // namespace qh::UISystem
