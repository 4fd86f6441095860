#pragma once
// The verified add:  POST /lb/{public}/add-verified/{name}/{country}  with a replay of the
// game (engine/replay/replay_format.h) as the body. The service plays the replay again with
// the game's own simulation (VerifierPool) and stores the entry, marked "verified":"1",
// only if the game reproduces the score the replay claims. The proof is the game, so the
// public code is enough.
//
//   OK                          stored, or nothing would change (the name holds as much)
//   400 ERROR: malformed ...    not a replay, truncated, a bad name or country
//   409 ERROR: ...              the replay was added under another name before
//   413 ERROR: ...              a replay over 256 kB
//   422 ERROR: ...              the game does not reproduce it: what differed
//   429 ERROR: ...              this name's last verified add is still being checked
//   503 ERROR: ... Retry-After  every check is busy
// The same replay again under the same name is OK and changes nothing.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "services/leaderboard/board.h"
#include "services/leaderboard/config.h"
#include "services/leaderboard/http_server.h"
#include "services/leaderboard/protocol.h"
#include "services/leaderboard/verified_records.h"
#include "services/leaderboard/verifier_pool.h"

namespace qh::lb {

inline constexpr std::size_t kMaxReplayBytes = 256 * 1024;
// What a check of `frames` frames may cost: three times the benchmark's cost
// (bench/verify_bench.cpp: the process's start and each frame), at least a second.
double CheckCpuSeconds(std::uint32_t frames);

class VerifiedAdds {
 public:
  VerifiedAdds(Board& board, VerifiedRecords& records, std::string publicCode, AddRules rules,
               const std::filesystem::path& verifier, int processes, std::function<void(std::string_view)> log);

  // The path is a verified add's (whatever the method).
  static bool Handles(std::string_view target);
  void Handle(const HttpRequest& req, HttpRespond respond);
  // Checks waiting for a process, for the service's metrics.
  std::size_t queued() const { return pool_.queued(); }

 private:
  void Checked(const VerifierResult& result, Entry entry, const std::string& digest, std::int32_t claimed,
               const HttpRespond& respond);
  void Done(const std::string& name);

  Board& board_;
  VerifiedRecords& records_;
  const std::string public_code_;
  const AddRules rules_;
  std::function<void(std::string_view)> log_;
  std::mutex mutex_;
  std::set<std::string> in_flight_;  // names being checked
  VerifierPool pool_;                // last: its threads stop before the rest goes
};

}  // namespace qh::lb
