#pragma once
// Typing into the game's input fields, the same on every backend. A backend takes text
// from the window system while Wanted() (an input field has focus), hands it to the field,
// and meanwhile keeps keys from the game: the editing keys edit the field instead.
#include "engine/input/input.h"

namespace qh::TextEntry {

// An active input field has focus: the backend should take typed text now.
bool Wanted();
// Typed text (UTF-8; "\b" deletes before the caret, "\n" ends the entry).
void Type(const char* utf8);
// An editing key while typing: Backspace deletes, Return ends the entry, Escape leaves
// the field. A held key repeats Backspace only.
void EditKey(KeyCode key, bool repeat);
// Leaves the focused field (the platform's own escape).
void Leave();

}  // namespace qh::TextEntry
