#pragma once
// Touches, keys and the pointer, as the game reads them: state for the current frame,
// built once at the start of the frame from the events the platform (or the harness's
// script) fed in since the last one.
//
// Rules: the frame in which a touch ends still counts it (phase Ended); a touch never
// begins and ends in the same frame (the end waits for the next frame); positions are
// window pixels of the 540x960 reference window, origin top left, y down.
#include <functional>
#include <string_view>
#include <vector>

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
// and nowhere else.
void Enqueue(const InputEvent& event);
// Called with every event a frame takes in, in BeginFrame, in order: the input as the frame
// saw it. A recorder of a run's input listens here (an event the core leaves for the next
// frame, or one a page hands over between frames, is told with the frame that takes it).
void SetTakeObserver(std::function<void(const InputEvent&)> observer);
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
// Forgets everything: this frame's state, queued events and what the backends hold down
// (not the observer).
void Reset();

// The state a frame's input is built on (not the events waiting): replays begin from it.
struct Snapshot {
  struct Finger {
    int id = 0;
    glm::vec2 position{0.0f}, frameStart{0.0f};
    TouchPhase phase = TouchPhase::Began;
    bool ending = false;
    bool operator==(const Finger&) const = default;
  };
  std::vector<Finger> fingers;
  bool pointerHeld = false;
  glm::vec2 pointer{0.0f};
  float stationary = 0.0f;
  bool operator==(const Snapshot&) const = default;
};
Snapshot Save();
// Drops waiting events and this frame's keys; the next BeginFrame goes on from `snapshot`.
void Restore(const Snapshot& snapshot);
}  // namespace Input

}  // namespace qh
