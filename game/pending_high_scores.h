#pragma once
// Leaderboard adds that must not be lost. The boards show a player as placed as soon as
// the add is started; so every add is written to the settings store first and stays there
// until the service has taken it:
//  - a network error, a server error (status 500 or more) or a reply other than "OK":
//    kept, and sent again at a later fetch cycle (Retry) after a pause that doubles with
//    each failure, and at the next start of the game;
//  - a refusal (status 400..499): logged and dropped; sending it again cannot help;
//  - a newer add for the same name replaces an older pending one.
// Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/routine/routine.h"
#include "leaderboard/user_data.h"

class PendingHighScores {
 public:
  struct Entry {
    UserData user;
    std::int64_t serial = 0;  // a newer add of the same name has a higher one
    std::int32_t failures = 0;
  };

  // The pause after the n-th failure in a row: 2 s, 4 s, 8 s ... at most 120 s of game time.
  static float PauseAfter(std::int32_t failures);

  // Stores the add (replacing a pending add of the same name) and sends it at once as a
  // routine on owner.
  static void Submit(qh::Behaviour& owner, const UserData& user);
  // Sends every stored add whose pause is over and that is not on its way already.
  // The first call of a run finds every stored add due.
  static void Retry(qh::Behaviour& owner);

  // What the store holds now, oldest first.
  static std::vector<Entry> Pending();
  // Forgets the in-memory schedule (tests: a fresh run).
  static void ForgetSchedule();

 private:
  static qh::Routine Send(Entry entry);
};
