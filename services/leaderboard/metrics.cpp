#include "services/leaderboard/metrics.h"

#include <prometheus/counter.h>
#include <prometheus/family.h>
#include <prometheus/gauge.h>
#include <prometheus/histogram.h>
#include <prometheus/registry.h>
#include <prometheus/text_serializer.h>

namespace qh::lb {

namespace {

constexpr const char* kRouteNames[kRouteKinds] = {"fetch", "add", "place", "healthz", "readyz", "metrics", "web", "unknown"};

const prometheus::Histogram::BucketBoundaries& LatencyBuckets() {
  static const prometheus::Histogram::BucketBoundaries buckets{0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025,
                                                               0.05,   0.1,   0.25,   0.5,   1,    2.5};
  return buckets;
}

}  // namespace

Metrics::Metrics()
    : registry_(std::make_shared<prometheus::Registry>()),
      by_status_(std::make_unique<std::array<std::atomic<prometheus::Counter*>, kRouteKinds * kStatuses>>()) {
  auto& r = *registry_;
  auto counters = [&](const char* name, const char* help) -> auto& {
    return prometheus::BuildCounter().Name(name).Help(help).Register(r);
  };
  auto gauge = [&](const char* name, const char* help) {
    return &prometheus::BuildGauge().Name(name).Help(help).Register(r).Add({});
  };
  auto histograms = [&](const char* name, const char* help) -> auto& {
    return prometheus::BuildHistogram().Name(name).Help(help).Register(r);
  };
  requests_ = &counters("quickhands_lb_requests_total", "HTTP requests answered, by route and status");
  auto& latency = histograms("quickhands_lb_request_duration_seconds",
                             "Time from a request's arrival to its reply, by route");
  for (int i = 0; i < kRouteKinds; ++i) latency_[i] = &latency.Add({{"route", kRouteNames[i]}}, LatencyBuckets());
  auto& committed = counters("quickhands_lb_adds_committed_total",
                             "Adds answered OK after their commit, by what they did to the board");
  committed_ = {&committed.Add({{"outcome", "inserted"}}), &committed.Add({{"outcome", "raised"}}),
                &committed.Add({{"outcome", "kept"}})};
  refused_ = &counters("quickhands_lb_adds_refused_total", "Adds not committed, by reason");
  commits_ = &counters("quickhands_lb_commits_total", "Commits of batches of adds to the store").Add({});
  commit_latency_ = &histograms("quickhands_lb_commit_duration_seconds", "Time one batch of adds took to commit")
                         .Add({}, LatencyBuckets());
  bytes_sent_ = &counters("quickhands_lb_sent_bytes_total", "Bytes of HTTP replies written to connections").Add({});
  store_connects_ = &counters("quickhands_lb_store_connects_total",
                              "Connections to the database server tried (failed ones too)")
                         .Add({});
  store_up_ = gauge("quickhands_lb_store_up", "1 while the store takes writes (checked at most once a second), else 0");
  board_entries_ = gauge("quickhands_lb_board_entries", "Entries on the board in memory");
  open_connections_ = gauge("quickhands_lb_open_connections", "HTTP connections open now");
  add_queue_ = gauge("quickhands_lb_add_queue", "Adds waiting for their commit");
  adds_committing_ = gauge("quickhands_lb_adds_committing",
                           "Adds of the commit under way, until they are answered and other services told of them");
  verify_queue_ = gauge("quickhands_lb_verify_queue", "Verified adds waiting for a check of their replay");
}

Metrics::~Metrics() = default;

void Metrics::Request(RouteKind route, int status, double seconds) {
  const int r = static_cast<int>(route);
  if (status < 0 || status >= kStatuses) status = 0;
  auto& slot = (*by_status_)[static_cast<std::size_t>(r * kStatuses + status)];
  prometheus::Counter* c = slot.load(std::memory_order_acquire);
  if (!c) {
    std::lock_guard lock(mutex_);
    c = slot.load(std::memory_order_relaxed);
    if (!c) {
      c = &requests_->Add({{"route", kRouteNames[r]}, {"status", std::to_string(status)}});
      slot.store(c, std::memory_order_release);
    }
  }
  c->Increment();
  latency_[static_cast<std::size_t>(r)]->Observe(seconds);
}

void Metrics::AddCommitted(AddOutcome outcome) {
  switch (outcome) {
    case AddOutcome::Inserted: committed_[0]->Increment(); return;
    case AddOutcome::Raised: committed_[1]->Increment(); return;
    case AddOutcome::Kept: committed_[2]->Increment(); return;
    default: return;
  }
}

void Metrics::AddRefused(std::string_view reason) {
  std::lock_guard lock(mutex_);
  auto it = refused_by_reason_.find(reason);
  if (it == refused_by_reason_.end())
    it = refused_by_reason_.emplace(std::string(reason), &refused_->Add({{"reason", std::string(reason)}})).first;
  it->second->Increment();
}

void Metrics::Commit(double seconds) {
  commits_->Increment();
  commit_latency_->Observe(seconds);
}

void Metrics::SetStoreUp(bool up) { store_up_->Set(up ? 1 : 0); }

void Metrics::Set(const Gauges& now) {
  board_entries_->Set(static_cast<double>(now.board_entries));
  open_connections_->Set(static_cast<double>(now.open_connections));
  add_queue_->Set(static_cast<double>(now.add_queue));
  adds_committing_->Set(static_cast<double>(now.adds_committing));
  verify_queue_->Set(static_cast<double>(now.verify_queue));
  std::lock_guard lock(mutex_);
  if (now.bytes_sent > bytes_sent_seen_) {
    bytes_sent_->Increment(static_cast<double>(now.bytes_sent - bytes_sent_seen_));
    bytes_sent_seen_ = now.bytes_sent;
  }
  if (now.store_connects > store_connects_seen_) {
    store_connects_->Increment(static_cast<double>(now.store_connects - store_connects_seen_));
    store_connects_seen_ = now.store_connects;
  }
}

std::string Metrics::Render() const { return prometheus::TextSerializer().Serialize(registry_->Collect()); }

MetricTotals Metrics::Totals() const {
  MetricTotals t;
  for (int r = 0; r < kRouteKinds; ++r) {
    for (int s = 0; s < kStatuses; ++s) {
      const prometheus::Counter* c = (*by_status_)[static_cast<std::size_t>(r * kStatuses + s)].load();
      if (!c) continue;
      const auto n = static_cast<long long>(c->Value());
      t.requests += n;
      if (r == static_cast<int>(RouteKind::Fetch)) t.fetches += n;
      if (r == static_cast<int>(RouteKind::Add)) t.adds += n;
      if (s >= 500) t.errors += n;
    }
  }
  for (const prometheus::Counter* c : committed_) t.committed += static_cast<long long>(c->Value());
  std::lock_guard lock(mutex_);
  for (const auto& [reason, c] : refused_by_reason_) {
    const auto n = static_cast<long long>(c->Value());
    t.refused += n;
    t.refused_by_reason[reason] = n;
  }
  return t;
}

}  // namespace qh::lb
