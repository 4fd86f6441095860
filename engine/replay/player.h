#pragma once
// Plays a replay's frames back into the engine: each frame's delta time for the platform,
// and, where the platform's events would come (the frame loop's input hook), the frame's
// input, scripted presses and typing, and ads' events. The pause of each frame is checked
// against the recording (a replay whose pause differs has left its recorded course).
#include <cstddef>
#include <functional>
#include <string>

#include "engine/replay/replay.h"

namespace qh::replay {

class Player {
 public:
  // restart: called where a replay that begins with a restart (Start::Restart::InInput)
  // restarts; the frame's presses and typing before it belonged to the game before.
  explicit Player(const Replay& replay, std::function<void()> restart = {})
      : replay_(replay), restart_(std::move(restart)) {}

  // The frame about to run (0-based), and whether all have run.
  std::size_t frame() const { return next_; }
  bool done() const { return next_ >= replay_.frames.size(); }
  // For the platform: the coming frame's delta time.
  double Delta() const { return done() ? 0.0 : replay_.frames[next_].dt; }
  // Frame observer: the frame begins with this pause; a difference is kept as the fault.
  void BeginFrame(bool paused);
  // Input hook: feeds the frame's events (but those made after its play).
  void FeedFrame();
  // End of frame: the presses and typing made after the frame's play; the frame is then
  // over for the player.
  void EndFrame();
  // Empty while the run follows the recording; else what differed first.
  const std::string& divergence() const { return divergence_; }

 private:
  void Feed(const Event& e);

  const Replay& replay_;
  std::function<void()> restart_;
  std::size_t next_ = 0;
  std::string divergence_;
};

}  // namespace qh::replay
