#pragma once
// The service's counters, gauges and histograms, rendered in the Prometheus text
// format for GET /metrics, and summed up once a minute for the log.

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "services/leaderboard/store.h"

namespace prometheus {
class Counter;
class Gauge;
class Histogram;
class Registry;
template <typename T>
class Family;
}  // namespace prometheus

namespace qh::lb {

enum class RouteKind { Fetch, Add, Place, Healthz, Readyz, Metrics, Web, Unknown };
inline constexpr int kRouteKinds = 8;

// What the log's minute line sums up; all counts since the start.
struct MetricTotals {
  long long requests = 0, fetches = 0, adds = 0;
  long long committed = 0, refused = 0, errors = 0;  // errors: replies of 500 and up
  std::map<std::string, long long> refused_by_reason;
};

class Metrics {
 public:
  Metrics();
  ~Metrics();
  Metrics(const Metrics&) = delete;
  Metrics& operator=(const Metrics&) = delete;

  void Request(RouteKind route, int status, double seconds);
  void AddCommitted(AddOutcome outcome);  // Inserted, Raised or Kept
  // reason: a short snake_case word ("wrong_code", "bad_field", "board_full", ...).
  void AddRefused(std::string_view reason);
  void Commit(double seconds);

  void SetStoreUp(bool up);
  // Taken when /metrics is read.
  struct Gauges {
    std::size_t board_entries = 0, open_connections = 0, add_queue = 0;
    std::size_t adds_committing = 0;  // in the writer's hands: committed, answered, told to others
    std::size_t verify_queue = 0;  // verified adds waiting for a check
    std::uint64_t bytes_sent = 0;  // since the start, as the transport counts them
    long store_connects = 0;       // likewise, as the store counts them
  };
  void Set(const Gauges& now);

  std::string Render() const;
  MetricTotals Totals() const;

 private:
  std::shared_ptr<prometheus::Registry> registry_;
  prometheus::Family<prometheus::Counter>* requests_;
  prometheus::Family<prometheus::Counter>* refused_;
  std::array<prometheus::Histogram*, kRouteKinds> latency_{};
  std::array<prometheus::Counter*, 3> committed_{};
  prometheus::Counter* commits_;
  prometheus::Histogram* commit_latency_;
  prometheus::Gauge* store_up_;
  prometheus::Gauge* board_entries_;
  prometheus::Gauge* open_connections_;
  prometheus::Gauge* add_queue_;
  prometheus::Gauge* adds_committing_;
  prometheus::Gauge* verify_queue_;
  prometheus::Counter* bytes_sent_;
  std::uint64_t bytes_sent_seen_ = 0;
  prometheus::Counter* store_connects_;
  long store_connects_seen_ = 0;

  // Series made on first use, found again without a lock.
  static constexpr int kStatuses = 600;
  std::unique_ptr<std::array<std::atomic<prometheus::Counter*>, kRouteKinds * kStatuses>> by_status_;
  mutable std::mutex mutex_;  // making series; the refusal map; bytes_sent_seen_
  std::map<std::string, prometheus::Counter*, std::less<>> refused_by_reason_;
};

}  // namespace qh::lb
