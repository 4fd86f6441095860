#include "services/leaderboard/add_limiter.h"

#include <algorithm>
#include <cmath>

namespace qh::lb {

namespace {

// One IPv6 client holds a whole /64, so that is what one bucket covers.
ClientAddress KeyOf(const ClientAddress& client) {
  if (client.is_v4()) return client;
  ClientAddress key = client;
  std::fill(key.bytes.begin() + 8, key.bytes.end(), 0);
  return key;
}

}  // namespace

AddLimiter::AddLimiter(double rate) : rate_(rate), burst_(std::max(1.0, 10 * rate)) {}

double AddLimiter::Refilled(const Bucket& b, Clock::time_point now) const {
  const double elapsed = std::chrono::duration<double>(now - b.at).count();
  return std::min(burst_, b.tokens + std::max(0.0, elapsed) * rate_);
}

AddLimiter::Verdict AddLimiter::Take(const ClientAddress& client, Clock::time_point now) {
  if (rate_ <= 0) return {};
  std::lock_guard lock(mutex_);
  if (buckets_.size() >= next_sweep_) ForgetFullBuckets(now);
  auto it = buckets_.try_emplace(KeyOf(client), Bucket{burst_, now}).first;
  Bucket& b = it->second;
  b.tokens = Refilled(b, now);
  b.at = now;
  if (b.tokens >= 1) {
    b.tokens -= 1;
    b.refused = false;
    return {};
  }
  Verdict v{std::max(1, static_cast<int>(std::ceil((1 - b.tokens) / rate_))), !b.refused};
  b.refused = true;
  return v;
}

void AddLimiter::ForgetFullBuckets(Clock::time_point now) {
  std::erase_if(buckets_, [&](const auto& kv) { return Refilled(kv.second, now) >= burst_; });
  // Sweeping again only once the table has doubled keeps a sweep's cost shared by the
  // adds that grew it.
  next_sweep_ = std::max<std::size_t>(1024, 2 * buckets_.size());
}

}  // namespace qh::lb
