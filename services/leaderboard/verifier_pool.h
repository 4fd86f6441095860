#pragma once
// Runs the game's own check of replays, `quickhands --verify -`, in a few processes at a
// time: the game's simulation is process-wide, so each check has a process of its own,
// given the replay on its standard input and a CPU limit, and killed past a wall-clock
// limit. A process that crashes takes only its replay down; the next check gets a new
// one. Checks wait in a bounded queue; a full queue refuses more.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qh::lb {

struct VerifierResult {
  enum class Kind {
    Verified,  // the game reproduced the replay: score and level are its
    Refused,   // the game says why not (line: its one line)
    Failed,    // the check could not be made (crash, time limit; line says which)
  };
  Kind kind = Kind::Failed;
  std::int32_t score = 0;
  std::int32_t level = 0;
  std::string line;
};

struct VerifierJob {
  std::string replay;
  double cpuSeconds = 1.0;  // the process's CPU limit
  std::function<void(const VerifierResult&)> done;  // on a pool thread
};

class VerifierPool {
 public:
  VerifierPool(std::filesystem::path command, int processes, std::size_t maxQueued);
  ~VerifierPool();
  VerifierPool(const VerifierPool&) = delete;
  VerifierPool& operator=(const VerifierPool&) = delete;

  // False when the queue is full (the job is dropped, done not called).
  bool Submit(VerifierJob job);
  // For metrics: checks waiting for a process.
  std::size_t queued() const;

  // One check, here and now (the pool's threads run this).
  static VerifierResult Run(const std::filesystem::path& command, const std::string& replay, double cpuSeconds);

 private:
  void Loop();

  const std::filesystem::path command_;
  const std::size_t max_queued_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<VerifierJob> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace qh::lb
