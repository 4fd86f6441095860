#pragma once
// What a platform backend hands the input core, as its window system reports it: touches
// by the device's own ids, the mouse, keys by the platform's names. Kept here once for
// every backend: the map from device touch ids to the game's finger numbers (the lowest
// number free, as phones count them), the left mouse button as one more finger, the
// cancel of everything held when the window loses the player, and which keys the game
// knows. Each call ends in Input::Enqueue (input.h), the core's one door.
//
// Positions are reference pixels: a backend maps its window units first
// (engine/platform/surface.h). Thread: main only.
#include <cstdint>
#include <string_view>

#include <glm/glm.hpp>

namespace qh::DeviceInput {

// A touch screen's fingers. A second down of a held id, and moves or ends of an id that
// is not held, are ignored.
void TouchDown(std::int64_t id, glm::vec2 position);
void TouchMove(std::int64_t id, glm::vec2 position);
void TouchUp(std::int64_t id, glm::vec2 position);
void TouchCancel(std::int64_t id);

// The left (primary) mouse button; moves count only while it is held.
void MouseDown(glm::vec2 position);
void MouseMove(glm::vec2 position);
void MouseUp(glm::vec2 position);
bool mouseHeld();

// The window lost the player (focus gone, page hidden): every held finger is cancelled.
void CancelAll();

// A key pressed, by the platform's name for it (SDL's "Return", the browser's "Enter").
// A held key's repeats are not presses. False when the game has no such key.
bool KeyDown(std::string_view name, bool repeat);

// Forgets what is held, without telling the core (Input::Reset calls it).
void Reset();

}  // namespace qh::DeviceInput
