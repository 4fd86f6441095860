/*
 * Events wait in one queue until BeginFrame drains it into a shared State, which the getters then
 * read. Fingers are kept in the order they went down, and the mouse-style pointer is derived from
 * the front one once the queue has been drained. Save and Restore copy the part that carries over
 * between frames, while Reset replaces the whole State but for the observer. Nothing here locks,
 * so feeding and reading must share one thread.
 */
#include "engine/input/input.h"

#include "engine/input/device_input.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <deque>
#include <string>
#include <vector>

namespace qh {
namespace {

// The script's name of each key, in KeyCode order.
constexpr auto kKeyNames = std::to_array<std::string_view>({
    "none", "space", "escape", "return", "backspace", "left", "right", "up", "down",
    "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t",
    "u", "v", "w", "x", "y", "z", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9"});
// The index doubles as the enum value: "a" sits at index 9, which is KeyCode::A. The assert
// catches a wrong count but not a wrong order.
static_assert(kKeyNames.size() == static_cast<size_t>(KeyCode::Alpha9) + 1, "a name for every key");

// The other names the backends and the script give keys (lower case): SDL's key names and
// the browser's KeyboardEvent.key values. Letters and digits go by their character in all.
struct KeyAlias {
  std::string_view name;
  KeyCode key;
};
constexpr KeyAlias kKeyAliases[] = {
    {" ", KeyCode::Space},           {"esc", KeyCode::Escape},        {"ac back", KeyCode::Escape},
    {"enter", KeyCode::Return},      {"keypad enter", KeyCode::Return}, {"arrowleft", KeyCode::Left},
    {"arrowright", KeyCode::Right},  {"arrowup", KeyCode::Up},        {"arrowdown", KeyCode::Down},
};

struct Finger {
  int id = 0;
  glm::vec2 position{0.0f};
  // Where the finger was when the frame began, or where it landed if it went down in this frame.
  glm::vec2 frameStart{0.0f};
  TouchPhase phase = TouchPhase::Began;
  bool ending = false;  // Ended or Canceled this frame; removed next frame
};

struct State {
  std::deque<InputEvent> queue;
  std::vector<Finger> fingers;  // in the order they went down
  std::vector<KeyCode> keysDown;
  bool pointerDown = false, pointerUp = false, pointerHeld = false;
  glm::vec2 pointer{0.0f};
  float stationary = 0.0f;
  std::function<void(const InputEvent&)> observer;
};

State& St() {
  static State s;
  return s;
}

Finger* FindFinger(int id) {
  // Ending fingers are skipped, so an id lifted this frame can go down again at once and gets a
  // second entry.
  for (auto& f : St().fingers)
    if (f.id == id && !f.ending) return &f;
  return nullptr;
}

}  // namespace

KeyCode KeyFromName(std::string_view name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  // "Keypad Enter" is lowered, misses this table and is found among the aliases as Return. Index 0
  // can be skipped because a miss gives None anyway.
  for (size_t i = 1; i < kKeyNames.size(); ++i)
    if (kKeyNames[i] == lower) return static_cast<KeyCode>(i);
  for (const KeyAlias& a : kKeyAliases)
    if (a.name == lower) return a.key;
  return KeyCode::None;
}

std::string_view KeyName(KeyCode key) {
  const auto i = static_cast<size_t>(key);
  return i < kKeyNames.size() ? kKeyNames[i] : "none";
}

namespace Input {

int touchCount() { return static_cast<int>(St().fingers.size()); }

Touch GetTouch(int index) {
  Touch t;
  // A bad index yields the default Touch, whose phase is Began, so callers can't tell it from a
  // real one by phase.
  if (index < 0 || index >= touchCount()) return t;
  const Finger& f = St().fingers[static_cast<size_t>(index)];
  t.fingerId = f.id;
  t.position = f.position;
  // The net movement of the frame: several moves taken in one frame show as a single delta.
  t.deltaPosition = f.position - f.frameStart;
  t.phase = f.phase;
  return t;
}

bool GetKeyDown(KeyCode key) {
  auto& k = St().keysDown;
  return std::find(k.begin(), k.end(), key) != k.end();
}

bool GetMouseButtonDown(int button) { return button == 0 && St().pointerDown; }
bool GetMouseButtonUp(int button) { return button == 0 && St().pointerUp; }
bool GetMouseButton(int button) { return button == 0 && St().pointerHeld; }
glm::vec2 mousePosition() { return St().pointer; }

void Enqueue(const InputEvent& event) { St().queue.push_back(event); }

void FingerDown(int finger, glm::vec2 p) { Enqueue({InputEvent::Kind::Down, finger, p, KeyCode::None}); }
void FingerMove(int finger, glm::vec2 p) { Enqueue({InputEvent::Kind::Move, finger, p, KeyCode::None}); }
void FingerUp(int finger) { Enqueue({InputEvent::Kind::Up, finger, {}, KeyCode::None}); }
void FingerCancel(int finger) { Enqueue({InputEvent::Kind::Cancel, finger, {}, KeyCode::None}); }
void KeyPressed(KeyCode key) { Enqueue({InputEvent::Kind::Key, 0, {}, key}); }
void SetStationaryThreshold(float pixels) { St().stationary = pixels; }
void SetTakeObserver(std::function<void(const InputEvent&)> observer) { St().observer = std::move(observer); }

Snapshot Save() {
  const State& s = St();
  Snapshot out;
  // The ending flag goes along so that the first BeginFrame after a Restore removes the finger
  // instead of turning it Stationary.
  for (const Finger& f : s.fingers) out.fingers.push_back({f.id, f.position, f.frameStart, f.phase, f.ending});
  out.pointerHeld = s.pointerHeld;
  out.pointer = s.pointer;
  out.stationary = s.stationary;
  return out;
}

void Restore(const Snapshot& snapshot) {
  State& s = St();
  s.queue.clear();
  s.keysDown.clear();
  s.fingers.clear();
  for (const Snapshot::Finger& f : snapshot.fingers) s.fingers.push_back({f.id, f.position, f.frameStart, f.phase, f.ending});
  s.pointerDown = s.pointerUp = false;
  // BeginFrame compares against this to decide on the next pointer down or up.
  s.pointerHeld = snapshot.pointerHeld;
  s.pointer = snapshot.pointer;
  s.stationary = snapshot.stationary;
}

void BeginFrame() {
  State& s = St();
  s.keysDown.clear();
  s.pointerDown = s.pointerUp = false;
  std::erase_if(s.fingers, [](const Finger& f) { return f.ending; });
  for (auto& f : s.fingers) {
    f.frameStart = f.position;
    f.phase = TouchPhase::Stationary;
  }
  std::vector<int> begunNow;
  while (!s.queue.empty()) {
    // A copy, because pop_front destroys the element while the event is still in use below.
    const InputEvent e = s.queue.front();
    // An end for a finger that began this frame waits for the next frame.
    const bool endsNewFinger = (e.kind == InputEvent::Kind::Up || e.kind == InputEvent::Kind::Cancel) &&
                               std::find(begunNow.begin(), begunNow.end(), e.finger) != begunNow.end();
    // Stopping here, rather than skipping the event, keeps the queue in order. With Down 1, Up 1,
    // Key queued, this frame takes only the Down; the next takes the Up and the Key.
    if (endsNewFinger) break;
    s.queue.pop_front();
    // Told before the event is applied, so the observer also hears events that change nothing,
    // such as a Move for an unknown finger.
    if (s.observer) s.observer(e);
    switch (e.kind) {
      case InputEvent::Kind::Down: {
        // A second Down for a finger already held is ignored and leaves its position alone.
        if (FindFinger(e.finger)) break;
        Finger f;
        f.id = e.finger;
        f.position = f.frameStart = e.position;
        f.phase = TouchPhase::Began;
        s.fingers.push_back(f);
        begunNow.push_back(e.finger);
        break;
      }
      case InputEvent::Kind::Move:
        if (Finger* f = FindFinger(e.finger)) f->position = e.position;
        break;
      case InputEvent::Kind::Up:
      case InputEvent::Kind::Cancel:
        if (Finger* f = FindFinger(e.finger)) {
          f->phase = e.kind == InputEvent::Kind::Up ? TouchPhase::Ended : TouchPhase::Canceled;
          f->ending = true;
        }
        break;
      case InputEvent::Kind::Key:
        s.keysDown.push_back(e.key);
        break;
    }
  }
  for (auto& f : s.fingers) {
    // Began, Ended and Canceled outrank Moved; such a finger still reports its delta.
    if (f.phase != TouchPhase::Stationary) continue;
    const glm::vec2 d = f.position - f.frameStart;
    // The larger axis must exceed the threshold: at 3 pixels a move of (3, 2) stays Stationary and
    // (4, 0) is Moved. The position changes either way.
    if (std::max(std::abs(d.x), std::abs(d.y)) > s.stationary && (d.x != 0.0f || d.y != 0.0f))
      f.phase = TouchPhase::Moved;
  }
  // The primary pointer follows the first finger.
  const bool wasHeld = s.pointerHeld;
  const Finger* first = s.fingers.empty() ? nullptr : &s.fingers.front();
  s.pointerHeld = first && !first->ending;
  if (first) s.pointer = first->position;
  // A finger that becomes first because an earlier one left is held without a down, since its
  // phase is no longer Began.
  s.pointerDown = !wasHeld && first && first->phase == TouchPhase::Began;
  s.pointerUp = wasHeld && (!first || first->ending);
}

void Reset() {
  auto observer = std::move(St().observer);  // a reset between frames keeps a recording on
  St() = State{};
  St().observer = std::move(observer);
  DeviceInput::Reset();
}

}  // namespace Input
}  // namespace qh
