#pragma once
// The base of the pressable controls (Button, Toggle, InputField): interactable flag and
// the colour tint of their target graphic. The tint only writes targetGraphic->tintColor:
// it never drives an animator (a control's own Animator states, such as a flag's
// "Normal"/"Selected", belong to the game).
//
// A press (pointer down, then up over the same control, or UISystem::Press) runs
// Select-then-operate: the control's object becomes EventSystem's selected object, then
// OnPress() does the control's work (a Button's onClick, a Toggle's switch, an
// InputField's focus).
#include "engine/core/behaviour.h"
#include "engine/core/color.h"

namespace qh {

class Graphic;

struct ColorBlock {
  Color normalColor = Colors::White;
  Color pressedColor{200.0f / 255.0f, 200.0f / 255.0f, 200.0f / 255.0f, 1.0f};
  Color disabledColor{200.0f / 255.0f, 200.0f / 255.0f, 200.0f / 255.0f, 128.0f / 255.0f};
};

class Selectable : public Behaviour {
 public:
  Selectable();
  ~Selectable() override;
  bool interactable = true;
  Ref<Graphic> targetGraphic;  // null: the Graphic on the control's own object, if any
  ColorBlock colors;

  bool IsInteractable() const;
  // Selects the object, then OnPress(). False (nothing done) when not interactable.
  bool Press();
  // Pointer state, for the tint: pressed shows pressedColor.
  void SetPointerPressed(bool down);
  bool pointerPressed() const { return pointerPressed_; }
  // Writes the tint for the current state (UISystem::AfterUpdate does it every frame).
  void ApplyTint();
  Graphic* tintTarget() const;

  void Dump(nlohmann::json& out) const override;  // "interactable"

 protected:
  virtual void OnPress() = 0;

 private:
  bool pointerPressed_ = false;
};

}  // namespace qh
