#pragma once
// Adds per client address as a token bucket: `rate` adds a second, bursts of 10 x rate,
// so a game's few adds always pass while a flood from one address is held to the rate.
//
//   AddLimiter limiter(2);
//   if (auto v = limiter.Take(client); v.wait_seconds > 0) ... 429, Retry-After: v.wait_seconds

#include <chrono>
#include <mutex>
#include <unordered_map>

#include "services/leaderboard/client_address.h"

namespace qh::lb {

class AddLimiter {
 public:
  using Clock = std::chrono::steady_clock;

  // rate 0: no limit.
  explicit AddLimiter(double rate);

  struct Verdict {
    int wait_seconds = 0;  // 0: the add may go ahead (and is counted); else until it may
    bool first = false;    // the first refusal since this client's last accepted add
  };
  Verdict Take(const ClientAddress& client, Clock::time_point now = Clock::now());

 private:
  struct Bucket {
    double tokens;
    Clock::time_point at;
    bool refused = false;
  };
  double Refilled(const Bucket& b, Clock::time_point now) const;
  // A client whose bucket has refilled is forgotten, which changes nothing it may do
  // and keeps the table to the clients of the last few seconds.
  void ForgetFullBuckets(Clock::time_point now);

  const double rate_;
  const double burst_;
  std::mutex mutex_;
  std::unordered_map<ClientAddress, Bucket, ClientAddressHash> buckets_;
  std::size_t next_sweep_ = 1024;
};

}  // namespace qh::lb
