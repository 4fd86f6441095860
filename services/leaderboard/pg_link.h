#pragma once
// Opening PostgreSQL connections: every attempt gives up after connect_timeout (5 s
// unless the address sets it), and a connection that fails is tried again with an
// exponential back-off from 100 ms to 5 s, so an outage costs a few attempts, not one
// per request. The first attempt after a working connection broke goes at once.

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include <pqxx/connection>

namespace qh::lb {

inline constexpr int kDefaultConnectTimeoutSeconds = 5;

// The address with connect_timeout=5 added when it has none.
std::string WithConnectTimeout(const std::string& address);

class PgReconnect {
 public:
  static constexpr std::chrono::milliseconds kFirstPause{100};
  static constexpr std::chrono::milliseconds kLongestPause{5000};

  // A new connection to `address`, or null with *error when it may not be tried yet
  // (the last failure's message) or the attempt failed.
  std::unique_ptr<pqxx::connection> Open(const std::string& address, std::string* error);
  // Attempts made so far, for the metrics.
  long attempts() const { return attempts_.load(std::memory_order_relaxed); }

 private:
  std::chrono::milliseconds pause_{0};
  std::chrono::steady_clock::time_point next_;
  std::string last_error_;
  std::atomic<long> attempts_{0};
};

}  // namespace qh::lb
