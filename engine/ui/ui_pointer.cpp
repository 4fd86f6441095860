/*
 * Turns mouse input into control presses and scroll drags. HandlePointer records what lies under
 * the pointer on button down, may turn the press into a drag while the button is held, and on
 * release either ends the drag or presses the control. One static PointerState carries this
 * between frames and is cleared on release.
 */
#include "engine/ui/ui_pointer.h"

#include <glm/glm.hpp>

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"

namespace qh::ui {
namespace {
constexpr float kDragThreshold = 8.0f;  // pixels before a press becomes a drag

struct PointerState {
  bool down = false;
  Ref<Selectable> pressed;
  Ref<ScrollRect> scroll;
  glm::vec2 downAt{0.0f};
  bool dragging = false;
  bool onControl = false;  // the press began on an active control
};
PointerState& St() {
  static PointerState s;
  return s;
}

// Searches from o up through its parents and returns the first live, enabled T, so a press on a
// label inside a button finds the button.
template <class T>
T* NearestUp(GameObject* o) {
  for (; o; o = o->parent())
    for (auto& c : o->components())
      if (auto* t = dynamic_cast<T*>(c.get()); t && t->alive() && t->isActiveAndEnabled()) return t;
  return nullptr;
}

Selectable* ControlAt(glm::vec2 p) {
  Graphic* g = UISystem::Raycast(p);
  return g ? NearestUp<Selectable>(&g->gameObject()) : nullptr;
}
}  // namespace

void ResetPointer() {
  PointerState& s = St();
  if (Selectable* p = s.pressed.get()) p->SetPointerPressed(false);
  s = PointerState{};
}

bool PressBeganOnControl() {
  // Asked during Update, before this frame's pointer handling: a press that begins now
  // is judged by what lies under it now.
  if (Input::GetMouseButtonDown(0)) {
    Selectable* control = ControlAt(Input::mousePosition());
    return control && control->IsInteractable();
  }
  // The release frame still counts, because the state is cleared only later, by HandlePointer.
  const PointerState& s = St();
  return s.down && s.onControl && (Input::GetMouseButton(0) || Input::GetMouseButtonUp(0));
}

void HandlePointer() {
  PointerState& s = St();
  const glm::vec2 at = Input::mousePosition();
  if (Input::GetMouseButtonDown(0)) {
    ResetPointer();
    s.down = true;
    s.downAt = at;
    Graphic* g = UISystem::Raycast(at);
    Selectable* control = g ? NearestUp<Selectable>(&g->gameObject()) : nullptr;
    // Found independently of the control, so a drag that starts on a button inside a list can
    // still scroll the list.
    s.scroll.reset(g ? NearestUp<ScrollRect>(&g->gameObject()) : nullptr);
    InputField* focused = FocusedInputField();
    // A press anywhere but on the focused field takes its focus away.
    if (focused && focused != control) focused->DeactivateInputField();
    if (!g) EventSystem::SetSelectedGameObject(nullptr);
    if (control && control->IsInteractable()) {
      s.pressed.reset(control);
      control->SetPointerPressed(true);
    }
    // Kept apart from pressed, which a drag clears while the press still began on a control.
    s.onControl = control && control->IsInteractable();
  }
  if (!s.down) return;
  if (Input::GetMouseButton(0) || Input::GetMouseButtonUp(0)) {
    ScrollRect* scroll = s.scroll.get();
    // A move of (5, 6) is 7.8 pixels and remains a press; (6, 6) is 8.5 and starts a drag.
    // Starting from downAt makes the content catch up with the whole distance. Dropping pressed
    // means the release will not press the control.
    if (scroll && !s.dragging && glm::length(at - s.downAt) >= kDragThreshold) {
      s.dragging = true;
      scroll->BeginDrag(s.downAt);
      if (Selectable* p = s.pressed.get()) p->SetPointerPressed(false);
      s.pressed.reset();
    }
    if (scroll && s.dragging) scroll->Drag(at);
  }
  if (Input::GetMouseButtonUp(0)) {
    if (ScrollRect* scroll = s.scroll.get(); scroll && s.dragging) scroll->EndDrag();
    Selectable* pressed = s.pressed.get();
    if (pressed) {
      pressed->SetPointerPressed(false);
      // The release must land on the control that was pressed; sliding off it cancels the press.
      if (ControlAt(at) == pressed) {
        // Holds the control alive until Press returns, even if its handler destroys the object.
        auto keep = pressed->shared_from_this();
        pressed->Press();
      }
    }
    s = PointerState{};
  }
}

}  // namespace qh::ui
