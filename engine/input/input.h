#pragma once
// Touches, keys and the pointer, as the game reads them: state for the current frame,
// built once at the start of the frame from the events the platform (or the harness's
// script) fed in since the last one.
//
// Rules: the frame in which a touch ends still counts it (phase Ended); a touch never
// begins and ends in the same frame (the end waits for the next frame); positions are
// window pixels of the 540x960 reference window, origin top left, y down.
#include <string_view>

#include <glm/glm.hpp>

namespace qh {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  glm::vec2 position{0.0f};
  glm::vec2 deltaPosition{0.0f};
  TouchPhase phase = TouchPhase::Began;
};

enum class KeyCode {
  None, Space, Escape, Return, Backspace, Left, Right, Up, Down,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
};
// A key by any of its names, in any case: the script's ("space", "z", "7", "escape"), SDL's
// ("Return", "Keypad Enter", "AC Back") and the browser's ("Enter", " ", "ArrowLeft").
// KeyCode::None when the game has no such key.
KeyCode KeyFromName(std::string_view name);
// The script's name of a key.
std::string_view KeyName(KeyCode key);

// One thing that happened to a finger or a key, as the input core is handed it: fingers by
// the game's own numbers, positions in reference pixels.
struct InputEvent {
  enum class Kind { Down, Move, Up, Cancel, Key };
  Kind kind = Kind::Down;
  int finger = 0;
  glm::vec2 position{0.0f};
  KeyCode key = KeyCode::None;
};

namespace Input {
// Reading, for game code.
int touchCount();
Touch GetTouch(int index);  // index < touchCount()
bool GetKeyDown(KeyCode key);
bool GetMouseButtonDown(int button);  // the primary pointer is button 0 (touch or mouse)
bool GetMouseButtonUp(int button);
bool GetMouseButton(int button);
glm::vec2 mousePosition();

// Feeding. Thread: main only.
// The one door into the input core: every event a frame reads comes in here, from the
// backends (through engine/input/device_input.h), the harness's script and tests alike,
// and nowhere else. A recorder of a run's input listens here.
void Enqueue(const InputEvent& event);
// Shorthands for Enqueue, for the script and tests.
void FingerDown(int finger, glm::vec2 position);
void FingerMove(int finger, glm::vec2 position);
void FingerUp(int finger);
void FingerCancel(int finger);
void KeyPressed(KeyCode key);
// Movement below this many pixels in a frame reads as Stationary (a resting finger trembles).
void SetStationaryThreshold(float pixels);

// Frame loop: turn the events fed since the last frame into this frame's state.
void BeginFrame();
// Forgets everything: this frame's state, queued events and what the backends hold down.
void Reset();
}  // namespace Input

}  // namespace qh
