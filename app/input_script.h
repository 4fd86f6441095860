#pragma once
// Scripted input for the harness: one event a line, `T ACTION ARGS`, applied on the first
// frame whose run time (Time::unscaledTime) is at least T, in file order.
#include <filesystem>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace qh::app {

struct ScriptEvent {
  enum class Kind { TouchDown, TouchMove, TouchUp, Touch2Down, Touch2Up, Key, Press, Type };
  double time = 0.0;
  Kind kind = Kind::TouchDown;
  glm::vec2 position{0.0f};
  std::string text;  // key name, control name or typed text
  int line = 0;
};

// False with a one-line error naming the line for anything malformed.
bool ParseInputScript(const std::string& text, std::vector<ScriptEvent>& out, std::string& error);
bool LoadInputScript(const std::filesystem::path& file, std::vector<ScriptEvent>& out, std::string& error);

class InputScriptPlayer {
 public:
  explicit InputScriptPlayer(std::vector<ScriptEvent> events) : events_(std::move(events)) {}
  // Feeds every event that is due at the current run time.
  void ApplyDue(double now);

 private:
  std::vector<ScriptEvent> events_;
  size_t next_ = 0;
};

}  // namespace qh::app
