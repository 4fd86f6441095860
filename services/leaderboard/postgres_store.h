#pragma once
// The shared store: the board in one PostgreSQL database that several services use at
// once, without a lock between their adds: each add is one statement that keeps the
// higher score row by row and draws its place in the order of reaching from a
// sequence, and a full board is trimmed after the commit. Each entry written goes out
// as a NOTIFY after the commit; the other services' watchers take them in, and read
// the whole board after a moderation, on a new link and every few seconds.
// A lost connection is opened again on a later call, with a back-off (pg_link.h).

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include <pqxx/connection>
#include <pqxx/transaction>

#include "services/leaderboard/pg_link.h"
#include "services/leaderboard/schema.h"
#include "services/leaderboard/store.h"

namespace qh::lb {

class PostgresStore : public Store {
 public:
  PostgresStore();
  ~PostgresStore() override;
  PostgresStore(const PostgresStore&) = delete;
  PostgresStore& operator=(const PostgresStore&) = delete;

  // address: a libpq connection URI, postgres://user@host:port/dbname. capacity 0:
  // unlimited; a board holding more is cut to it.
  // The schema is migrated or checked as `ddl` says; *versions (may be null) tells how.
  bool Open(const std::string& address, int capacity, SchemaDdl ddl, SchemaVersions* versions, std::string* error);

  bool AddBatch(const std::vector<Entry>& adds, std::vector<AddResult>* results, std::string* error) override;
  void Publish() override;
  bool List(std::vector<RankedEntry>* out, std::string* error) override;
  int InsertIfEmpty(const std::vector<Entry>& entries, std::string* error) override;
  int trimmed_at_open() const override { return trimmed_at_open_; }
  bool Moderate(Moderation what, const std::string& name, std::int32_t score, bool* found,
                std::string* error) override;
  bool ListBans(std::vector<std::string>* out, std::string* error) override;
  bool WaitForChanges(int timeout_ms, std::vector<RankedEntry>* entries, bool* whole, std::string* error) override;
  bool ListWatched(std::vector<RankedEntry>* out, std::string* error) override;
  bool CheckWritable(std::string* error) override;
  long connect_attempts() const override { return writer_reconnect_.attempts() + listener_reconnect_.attempts(); }

 private:
  struct Listener;
  bool Connect(std::string* error);

  std::string address_;
  int capacity_ = 0;
  int trimmed_at_open_ = 0;
  std::mutex mutex_;  // the writer connection
  std::unique_ptr<pqxx::connection> conn_;
  bool add_prepared_ = false;
  std::atomic<int> writer_pid_{0};      // its server process, whose notices are ours
  std::vector<std::string> unpublished_;  // notices of committed adds
  int inserted_untrimmed_ = 0;  // new entries since the last trim
  std::set<std::int64_t> week_trims_due_;  // weeks whose boards took rows since the last trim
  std::int64_t latest_week_ = 0;          // of the adds so far, for clearing the weeks gone by
  PgReconnect writer_reconnect_;
  std::unique_ptr<Listener> listener_;  // used by the watcher thread only
  PgReconnect listener_reconnect_;
};

}  // namespace qh::lb
