/*
 * Keeps a toggle's value, its checkmark and its group in step. notifiedIsOn_ holds the last value
 * processed, so a difference from isOn reveals a direct assignment, which Sync routes through
 * SetIsOn.
 */
#include "engine/ui/toggle.h"

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_registry.h"

namespace qh {

void Toggle::SetIsOnWithoutNotify(bool on) {
  isOn = on;
  notifiedIsOn_ = on;
  if (Graphic* g = graphic.get())
    if (g->enabled() != on) g->SetEnabled(on);
}

void Toggle::Sync() {
  if (isOn != notifiedIsOn_) {
    const bool now = isOn;
    isOn = notifiedIsOn_;
    SetIsOn(now);
    return;
  }
  SetIsOnWithoutNotify(isOn);
}

void Toggle::SetIsOn(bool on) {
  // No change to announce, but the checkmark is still brought in line.
  if (on == isOn && on == notifiedIsOn_) {
    SetIsOnWithoutNotify(on);
    return;
  }
  // The value is stored before any callback runs, so a listener setting the same value again does
  // not recurse. The group's others are switched off, and notified, before this toggle's own
  // listeners.
  SetIsOnWithoutNotify(on);
  if (on)
    if (ToggleGroup* g = group.get()) g->NotifyToggleOn(*this);
  onValueChanged.Invoke(on);
}

void Toggle::OnPress() {
  if (isOn) {
    ToggleGroup* g = group.get();
    if (g && !g->allowSwitchOff) return;
  }
  SetIsOn(!isOn);
}

void Toggle::Dump(nlohmann::json& out) const {
  Selectable::Dump(out);
  out["isOn"] = isOn;
}

std::vector<Toggle*> ToggleGroup::Toggles() const {
  std::vector<Toggle*> out;
  for (Selectable* s : ui::Selectables().items()) {
    auto* t = dynamic_cast<Toggle*>(s);
    if (t && t->alive() && t->group.get() == this && t->isActiveAndEnabled()) out.push_back(t);
  }
  return out;
}

bool ToggleGroup::AnyTogglesOn() const {
  for (Toggle* t : Toggles())
    if (t->isOn) return true;
  return false;
}

// Ignores allowSwitchOff, which only OnPress consults.
void ToggleGroup::SetAllTogglesOff() {
  for (Toggle* t : Toggles()) t->SetIsOn(false);
}

void ToggleGroup::NotifyToggleOn(Toggle& on) {
  for (Toggle* t : Toggles())
    if (t != &on && t->isOn) t->SetIsOn(false);
}

}  // namespace qh
