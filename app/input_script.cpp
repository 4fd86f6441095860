/*
 * Turns a text script into a list of events and feeds them to the engine as run time reaches them.
 * Parsing checks each line's form up front and stops at the first bad one, leaving the events
 * before it in the output list. Playback walks the list once with a single index, sending touches
 * to Input, keys and text to Input or TextEntry, and presses to UISystem.
 */
#include "app/input_script.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/text_entry.h"
#include "engine/text/number.h"
#include "engine/ui/ui_system.h"

namespace qh::app {
namespace {

// Infinities and NaN are refused. NaN would pass the test for a negative time, yet never compare
// as due, and so would hold back the events behind it.
bool Number(const std::string& s, double& out) { return text::FromChars(s, out) && std::isfinite(out); }

// Drops leading blanks but keeps inner and trailing ones, so the text to type may contain spaces
// but cannot begin with one.
std::string RestOfLine(std::istringstream& in) {
  std::string rest;
  std::getline(in, rest);
  const size_t start = rest.find_first_not_of(" \t");
  if (start == std::string::npos) return {};
  rest = rest.substr(start);
  while (!rest.empty() && (rest.back() == '\r' || rest.back() == '\n')) rest.pop_back();
  return rest;
}

}  // namespace

bool ParseInputScript(const std::string& text, std::vector<ScriptEvent>& out, std::string& error) {
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    // Counted before blank and comment lines are skipped, so errors name the line as an editor
    // shows it.
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t first = line.find_first_not_of(" \t");
    // Only a # that comes first on the line starts a comment; in "1 type #5" it is part of the
    // text.
    if (first == std::string::npos || line[first] == '#') continue;
    std::istringstream in(line);
    // A line with a time alone leaves the action empty and ends in the unknown action error.
    std::string timeText, action;
    in >> timeText >> action;
    auto fail = [&](const std::string& why) {
      error = "input line " + std::to_string(number) + ": " + why;
      return false;
    };
    ScriptEvent e;
    e.line = number;
    if (!Number(timeText, e.time) || e.time < 0) return fail("the time must be a non-negative number");
    auto xy = [&]() {
      std::string xs, ys;
      in >> xs >> ys;
      double x = 0, y = 0;
      if (!Number(xs, x) || !Number(ys, y)) return false;
      e.position = {static_cast<float>(x), static_cast<float>(y)};
      // Anything after the two numbers is an error, so "touch-down 10 20 5" is refused.
      return RestOfLine(in).empty();
    };
    if (action == "touch-down" || action == "touch-move" || action == "touch2-down") {
      e.kind = action == "touch-down"   ? ScriptEvent::Kind::TouchDown
               : action == "touch-move" ? ScriptEvent::Kind::TouchMove
                                        : ScriptEvent::Kind::Touch2Down;
      if (!xy()) return fail(action + " takes X Y");
    } else if (action == "touch-up" || action == "touch2-up") {
      e.kind = action == "touch-up" ? ScriptEvent::Kind::TouchUp : ScriptEvent::Kind::Touch2Up;
      if (!RestOfLine(in).empty()) return fail(action + " takes no arguments");
    } else if (action == "key") {
      e.kind = ScriptEvent::Kind::Key;
      e.text = RestOfLine(in);
      // Checked here so that playback can look the name up again without handling an unknown key.
      if (KeyFromName(e.text) == KeyCode::None) return fail("unknown key '" + e.text + "'");
    } else if (action == "press") {
      e.kind = ScriptEvent::Kind::Press;
      e.text = RestOfLine(in);
      if (e.text.empty()) return fail("press takes a control name");
    } else if (action == "type") {
      e.kind = ScriptEvent::Kind::Type;
      e.text = RestOfLine(in);
    } else {
      return fail("unknown action '" + action + "'");
    }
    // File order is kept and times are not sorted: an event at 0.5 written after one at 1.0 waits
    // for it, and both are applied on the same frame.
    out.push_back(std::move(e));
  }
  return true;
}

bool LoadInputScript(const std::filesystem::path& file, std::vector<ScriptEvent>& out, std::string& error) {
  // Checked before opening: a FIFO would block the open, a device never ends.
  std::error_code ec;
  // A missing file passes this test and is reported by the failed open below.
  if (std::filesystem::exists(file, ec) && !std::filesystem::is_regular_file(file, ec)) {
    error = "input " + file.string() + " is not a regular file";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot read input file " + file.string();
    return false;
  }
  std::stringstream text;
  // An empty file puts nothing in the stream, which parses as a script without events and not as
  // an error.
  text << in.rdbuf();
  return ParseInputScript(text.str(), out, error);
}

void InputScriptPlayer::ApplyDue(double now) {
  // A tiny tolerance so that 0.1 in the file meets frame time 0.1 built from 1/60 steps.
  while (next_ < events_.size() && events_[next_].time <= now + 1e-9) {
    // The index moves on before the event is applied, so an event is fed once even if its press
    // fails.
    const ScriptEvent& e = events_[next_++];
    switch (e.kind) {
      case ScriptEvent::Kind::TouchDown: Input::FingerDown(0, e.position); break;
      case ScriptEvent::Kind::TouchMove: Input::FingerMove(0, e.position); break;
      case ScriptEvent::Kind::TouchUp: Input::FingerUp(0); break;
      case ScriptEvent::Kind::Touch2Down: Input::FingerDown(1, e.position); break;
      case ScriptEvent::Kind::Touch2Up: Input::FingerUp(1); break;
      case ScriptEvent::Kind::Key: {
        // As in the window: while a field has focus, keys edit it and the game sees none.
        const KeyCode key = KeyFromName(e.text);
        if (TextEntry::Wanted())
          TextEntry::EditKey(key, false);
        else
          Input::KeyPressed(key);
        break;
      }
      case ScriptEvent::Kind::Press: {
        std::string error;
        // Whether the control can be pressed is known only now, so a failure is logged with its
        // script line and the run goes on.
        if (!UISystem::Press(e.text, &error)) Debug::LogError("input line " + std::to_string(e.line) + ": " + error);
        break;
      }
      case ScriptEvent::Kind::Type: TextEntry::Type(e.text.c_str()); break;
    }
  }
}

}  // namespace qh::app
