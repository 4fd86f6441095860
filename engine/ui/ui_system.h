#pragma once
#include <string>
#include <string_view>

namespace qh::UISystem {
// After Update: elastic scroll views spring back, so the frame of release still reads the pull.
void AfterUpdate(float dt);
// Clears last frame's immediate-mode labels before OnGUI.
void BeginGUI();
// The harness: press the one active control of this name (it becomes the selected
// object first). False with error set when there is no such control or more than one.
bool Press(std::string_view name, std::string* error);
// The harness: type UTF-8 text into the focused input field.
void Type(std::string_view text);
}  // namespace qh::UISystem
