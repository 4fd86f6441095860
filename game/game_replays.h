#pragma once
// Every game is recorded from its first frame to its end (engine/replay), so the score it
// claims can be checked by playing it again headless: `quickhands --verify`. A game begins
// with a fresh seed, at a scene's start or a "Play again"; either way it starts from the
// same state, so a replay needs no more than a fresh scene and its seed.
//
// A game is not offered for verification when developer controls are on, when the
// harness's bot plays it, when it started above level 0, or once the developer's
// next-level control was pressed.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/replay/replay.h"

class GameManager;

namespace GameReplays {

// Any change to what play does with its input bumps this: a replay of another version is
// refused, not replayed into another game.
inline constexpr std::uint32_t kSimulationVersion = 2;

// The settings a replay carries and the verifier writes before the scene loads: the hand
// played with, and the first-game hints' lessons (their labels lie over the screen).
bool IsReplaySetting(std::string_view key);

// A game begins (first frame of the play scene, or a "Play again"): its seed is drawn and
// play's random source takes it, and its recording starts.
void BeginGame(const GameManager& gm, bool sceneStart);
// The game can no longer be verified (why: for the log).
void Disqualify(const std::string& why);
// The game has ended with the controller's score and level.
void EndGame(const GameManager& gm);
// The play scene goes with its game unfinished (back to the menu): nothing more is recorded.
void AbandonGame();

struct Finished {
  std::string bytes;  // the encoded replay
  std::int32_t score = 0;
  std::int32_t level = 0;
  bool verifiable = false;
};
// The replay of the latest finished game, if it can be verified.
const Finished* Latest();
// Called with every finished game's replay (verifiable or not).
void SetOnFinished(std::function<void(const Finished&)> onFinished);

// The verifier: nothing is recorded, the game's end is kept, and the state a replay
// began from is restored after its first frame.
void SetVerifying(bool on);
void ApplyStart(const qh::replay::Start& start);
struct Ended {
  std::int32_t score = 0;
  std::int32_t level = 0;
  double time = 0.0;  // the game clock at the end
  int frame = 0;      // Time::frameCount() of the frame it ended in
};
std::optional<Ended> EndedGame();

}  // namespace GameReplays
