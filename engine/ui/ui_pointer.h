#pragma once
// Engine-internal: the primary pointer's presses, clicks and drags (UISystem::AfterUpdate).
namespace qh::ui {
void HandlePointer();
void ResetPointer();
bool PressBeganOnControl();
}  // namespace qh::ui
