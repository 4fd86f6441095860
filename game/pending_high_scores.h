#pragma once
// Leaderboard adds that must not be lost. The boards show a player as placed as soon as
// the add is started; so every add is written to the settings store first and stays there
// until the service has taken it:
//  - a network error, a time-out or throttling (408, 429) or a server error (500 or
//    more): kept, and sent again at a later fetch cycle (Retry) after a pause that
//    doubles with each failure, and at the next start of the game;
//  - a refusal (any other status 400..499) or a 2xx reply other than "OK": logged and
//    dropped; sending it again cannot help;
//  - one add per name: the higher score stays, as the service keeps the higher score;
//  - at most kMaxPending adds; past that the lowest score is dropped with a log line;
//  - an add carries the replay of the game whose score it is, when that game can be
//    verified; it goes as a verified add while the board says it takes them, else plain;
//    a verified add the board refuses (400..499 but 408 and 429) goes at once as a plain
//    one. Stored replays take at most kMaxReplayBytes in all: past that the lowest scores'
//    replays are dropped first, and their adds go plain.
// A fresh add goes out at once; stored adds are sent again one at a time.
// Main thread only.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/net/http_request.h"
#include "engine/routine/routine.h"
#include "leaderboard/user_data.h"

class PendingHighScores {
 public:
  static constexpr std::size_t kMaxPending = 50;
  static constexpr std::size_t kMaxReplayBytes = 1 << 20;

  struct Entry {
    UserData user;
    std::string replay;  // the game's replay; empty: a plain add
    std::int64_t serial = 0;  // a newer add of the same name has a higher one
    std::int32_t failures = 0;
  };

  // The pause after the n-th failure in a row: 2 s, 4 s, 8 s ... at most 120 s of game time.
  static float PauseAfter(std::int32_t failures);

  // Called once the service has said "OK" to this very send (not to a later resend).
  using Taken = std::function<void()>;

  // Stores the add (unless a pending add of the same name is at least as high) and sends
  // it at once, with the values of this moment, as a routine on owner.
  static void Submit(qh::Behaviour& owner, const UserData& user, Taken taken = {});
  // Sends the oldest stored add whose pause is over, unless a resend is on its way
  // already. The first call of a run finds every stored add due.
  static void Retry(qh::Behaviour& owner);

  // What the store holds now, oldest first.
  static std::vector<Entry> Pending();
  // Forgets the in-memory schedule (tests: a fresh run).
  static void ForgetSchedule();

 private:
  static qh::Routine Send(Entry entry, Taken taken = {});
  // What the service's reply to a sent add means for the stored add.
  static qh::Routine Answered(Entry entry, std::shared_ptr<qh::HttpRequest> request, bool verified, Taken taken);
};
