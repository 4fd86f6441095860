#pragma once
// A toggle: a press switches isOn (in a group that forbids switching off, pressing the
// one that is on does nothing). Turning one on in a group turns the group's others off.
// `graphic` (the checkmark) is shown while isOn. onValueChanged gets the new value; its
// persistent calls take no argument. SetIsOn notifies at once; code that assigns `isOn`
// directly (as ported Unity code does) is noticed in UISystem::AfterUpdate, which then
// does what SetIsOn would have done. Dump: "isOn", "interactable".
#include <vector>

#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace qh {

class ToggleGroup;
class Graphic;

class Toggle : public Selectable {
  QH_TYPE(Toggle)
 public:
  bool isOn = false;
  Ref<ToggleGroup> group;
  Ref<Graphic> graphic;
  UIEvent<bool> onValueChanged;

  void SetIsOn(bool on);  // notifies onValueChanged when the value changes
  void SetIsOnWithoutNotify(bool on);
  // UISystem::AfterUpdate: notices a directly assigned isOn and shows the checkmark.
  void Sync();
  void Dump(nlohmann::json& out) const override;

 protected:
  void OnPress() override;

 private:
  bool notifiedIsOn_ = false;
};

class ToggleGroup : public Behaviour {
  QH_TYPE(ToggleGroup)
 public:
  bool allowSwitchOff = false;
  // The active toggles whose group is this one, in scene order.
  std::vector<Toggle*> Toggles() const;
  bool AnyTogglesOn() const;
  void SetAllTogglesOff();
  // Turns off every other toggle of the group (with notification).
  void NotifyToggleOn(Toggle& on);
};

}  // namespace qh
