#pragma once
// Checking a replay by playing it again (see verify.cpp).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/options.h"
#include "engine/replay/replay.h"

namespace qh::app {

// Bounds on a replay from outside.
inline constexpr std::size_t kMaxReplayBytes = 256 * 1024;
inline constexpr double kMaxFrameDelta = 0.1;
inline constexpr double kMaxFramesPerSecond = 300.0;

struct VerifyOutcome {
  bool verified = false;
  std::int32_t score = 0;
  std::int32_t level = 0;
  std::string why;  // when not verified: one line, starting with the kind of fault
};

// Empty when the replay is within bounds; else why not.
std::string CheckBounds(const replay::Replay& replay);
// Plays the replay in this process (it uses the process-wide world, then resets it).
// frameHashes: each replayed frame's state digest (HashWorldState), to compare two builds.
VerifyOutcome VerifyReplay(const replay::Replay& replay, std::optional<double> cpuLimit = std::nullopt,
                           std::vector<std::uint64_t>* frameHashes = nullptr);
// The command: prints "verified SCORE LEVEL" (0) or the reason (1).
int RunVerify(const Options& options);

}  // namespace qh::app
