/*
 * Handles presses and tinting for controls. Press checks interactability, selects the object and
 * then calls the derived class's OnPress, while pointer state only affects the tint. Each instance
 * is in the ui registry from construction to destruction, disabled or not.
 */
#include "engine/ui/selectable.h"

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_registry.h"

namespace qh {

Selectable::Selectable() { ui::Selectables().Add(this); }
Selectable::~Selectable() { ui::Selectables().Remove(this); }

// Needs the control's own flag, an active and enabled behaviour, and the consent of CanvasGroup.
bool Selectable::IsInteractable() const {
  return interactable && isActiveAndEnabled() && CanvasGroup::AllowsInteraction(gameObject());
}

bool Selectable::Press() {
  if (!IsInteractable()) return false;
  // Select first: the operation may read the selected object (the registration's flags).
  EventSystem::SetSelectedGameObject(&gameObject());
  OnPress();
  return true;
}

void Selectable::SetPointerPressed(bool down) {
  pointerPressed_ = down;
  ApplyTint();
}

Graphic* Selectable::tintTarget() const {
  if (Graphic* g = targetGraphic.get()) return g;
  return gameObject().GetComponent<Graphic>();
}

void Selectable::ApplyTint() {
  Graphic* g = tintTarget();
  if (!g) return;
  // Disabled wins over pressed. Only the control's own flag counts here, so a CanvasGroup that
  // blocks interaction leaves the tint alone.
  if (!interactable) g->tintColor = colors.disabledColor;
  else if (pointerPressed_) g->tintColor = colors.pressedColor;
  else g->tintColor = colors.normalColor;
}

void Selectable::Dump(nlohmann::json& out) const {
  out["interactable"] = interactable;
  out["enabled"] = enabled();
}

}  // namespace qh
