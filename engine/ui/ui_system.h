#pragma once
// The interface's frame work and the harness's entry points.
//
// Layout groups place their children first. Pointer handling (the real window and
// scripted touches alike), in AfterUpdate: a press
// of the primary pointer (Input::GetMouseButtonDown(0)) lands on the topmost raycast-target
// Graphic under Input::mousePosition() (draw order, inside its mask clips); the nearest
// Selectable or ScrollRect at or above it takes it. Selectables tint pressed while held
// and are pressed (Selectable::Press) on release over the same control; a ScrollRect
// begins dragging once the pointer moves 8 pixels (a press on a control inside a list
// that turns into a drag presses nothing); release ends the drag. A press that lands on
// no input field ends the focused field's edit.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/rect_transform.h"

namespace qh {

class Canvas;
class Graphic;

struct UIDrawItem {
  Graphic* graphic = nullptr;
  UIRect rect;           // its CanvasRect
  bool clipped = false;  // inside a Mask
  UIRect clip;           // the intersection of the masks above it, when clipped
  bool visible = true;   // false: a Mask's own graphic with showMaskGraphic off (not drawn,
                         // still takes presses)
  float alpha = 1.0f;    // the canvas groups above it
  bool raycasts = true;  // no canvas group above it lets presses through
};

namespace UISystem {
// After Update: pointer handling, then scroll spring-back and inertia (so the frame of
// release still reads the pull), tints, input-field displays, toggle checkmarks.
void AfterUpdate(float dt);
// Clears last frame's immediate-mode labels before OnGUI.
void BeginGUI();
// True while the primary pointer's press began on an active, interactable control (a
// Button, Toggle or InputField), from its first frame to the frame it ends: such a press
// belongs to the interface, not to the game under it.
bool PressBeganOnControl();
// The harness: press the one active control (Button, Toggle or InputField) on an active
// object of this name (it becomes the selected object first). False with error set when
// there is no such control, more than one, or it is not interactable.
bool Press(std::string_view name, std::string* error);
// The harness: type UTF-8 text into the focused input field ('\b' = backspace, '\n' =
// submit). Logged and dropped when no field is focused.
void Type(std::string_view text);
// Called with every Press (press = true) and Type before it acts (replays record here).
void SetScriptObserver(std::function<void(bool press, std::string_view text)> observer);

// Drawing, for the renderer: the active canvases in draw order (sortingOrder, then scene
// order: loaded scenes' roots depth first, the kept scene last).
std::vector<Canvas*> Canvases();
// A canvas's enabled Graphics on active objects, back to front (depth first, parents
// before children, earlier siblings first), with their rectangles and clips.
std::vector<UIDrawItem> DrawList(const Canvas& canvas);
// The topmost raycast target under a point (reference pixels), over every canvas; null if
// none. Around an interactable control smaller than the minimum touch size, the margin
// that would make it that size presses it too (unless another control is under the point).
Graphic* Raycast(glm::vec2 point);
// In reference pixels; 0 (the default) for none. A touch screen sets its fingertip's size.
void SetMinimumTouchSize(float referencePixels);

// Forgets pointer state, selection and focus (tests, scene changes).
void Reset();
}  // namespace UISystem

}  // namespace qh
