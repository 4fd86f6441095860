/*
 * Turns Backspace and Return into characters sent down the same path as typed text; focus is
 * looked up afresh, never stored.
 */
#include "engine/platform/text_entry.h"

#include "engine/ui/input_field.h"
#include "engine/ui/ui_system.h"

namespace qh::TextEntry {

bool Wanted() {
  InputField* field = FocusedInputField();
  return field && field->isActiveAndEnabled();
}

void Type(const char* utf8) { UISystem::Type(utf8); }

void EditKey(KeyCode key, bool repeat) {
  if (key == KeyCode::Backspace) Type("\b");
  if (key == KeyCode::Return && !repeat) Type("\n");
  if (key == KeyCode::Escape && !repeat) Leave();
}

void Leave() {
  // Without a focused field this does nothing.
  if (InputField* f = FocusedInputField()) f->DeactivateInputField();
}

}  // namespace qh::TextEntry
