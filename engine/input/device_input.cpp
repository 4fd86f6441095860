/*
 * Translates device touches and the mouse into numbered fingers for Input, and key names into key
 * codes. One static State records what is held: a down claims a finger number, moves look it up,
 * and an up or cancel gives it back. Touches and the mouse draw from the same numbers, so they
 * never share one while both are held.
 */
#include "engine/input/device_input.h"

#include <algorithm>
#include <vector>

#include "engine/input/input.h"

namespace qh::DeviceInput {
namespace {

struct Held {
  std::int64_t device = 0;
  int finger = 0;
};

struct State {
  std::vector<Held> touches;
  bool mouseDown = false;
  // Means something only while mouseDown is true; the old number stays behind after a release.
  int mouseFinger = 0;
};

State& St() {
  static State s;
  return s;
}

// The lowest finger number not in use.
int FreeFinger() {
  const State& s = St();
  // With 0 and 2 held, this returns 1. It always ends, because the held fingers are finite.
  for (int id = 0;; ++id) {
    bool used = s.mouseDown && s.mouseFinger == id;
    for (const Held& h : s.touches) used = used || h.finger == id;
    if (!used) return id;
  }
}

std::vector<Held>::iterator Find(std::int64_t id) {
  auto& t = St().touches;
  return std::find_if(t.begin(), t.end(), [id](const Held& h) { return h.device == id; });
}

}  // namespace

void TouchDown(std::int64_t id, glm::vec2 p) {
  if (Find(id) != St().touches.end()) return;
  // Picked before the touch joins the list, or the new entry would count as a finger in use.
  const int finger = FreeFinger();
  St().touches.push_back({id, finger});
  Input::FingerDown(finger, p);
}

void TouchMove(std::int64_t id, glm::vec2 p) {
  const auto it = Find(id);
  if (it != St().touches.end()) Input::FingerMove(it->finger, p);
}

void TouchUp(std::int64_t id, glm::vec2 p) {
  const auto it = Find(id);
  if (it == St().touches.end()) return;
  // FingerUp takes no position, so the move delivers the final one first.
  Input::FingerMove(it->finger, p);
  Input::FingerUp(it->finger);
  // Erased last, because it->finger is read through this iterator above.
  St().touches.erase(it);
}

void TouchCancel(std::int64_t id) {
  const auto it = Find(id);
  if (it == St().touches.end()) return;
  Input::FingerCancel(it->finger);
  St().touches.erase(it);
}

void MouseDown(glm::vec2 p) {
  State& s = St();
  if (s.mouseDown) return;
  // Chosen while mouseDown is still false, so the stale number from the last press does not block
  // itself.
  s.mouseFinger = FreeFinger();
  s.mouseDown = true;
  Input::FingerDown(s.mouseFinger, p);
}

void MouseMove(glm::vec2 p) {
  if (St().mouseDown) Input::FingerMove(St().mouseFinger, p);
}

void MouseUp(glm::vec2 p) {
  State& s = St();
  if (!s.mouseDown) return;
  Input::FingerMove(s.mouseFinger, p);
  Input::FingerUp(s.mouseFinger);
  s.mouseDown = false;
}

bool mouseHeld() { return St().mouseDown; }

void CancelAll() {
  State& s = St();
  if (s.mouseDown) Input::FingerCancel(s.mouseFinger);
  s.mouseDown = false;
  for (const Held& h : s.touches) Input::FingerCancel(h.finger);
  s.touches.clear();
}

bool KeyDown(std::string_view name, bool repeat) {
  const KeyCode key = KeyFromName(name);
  if (key == KeyCode::None) return false;
  if (!repeat) Input::KeyPressed(key);
  // A repeat of a known key still returns true, though no press is sent: the result tells whether
  // the game has the key.
  return true;
}

void Reset() { St() = State{}; }

}  // namespace qh::DeviceInput
