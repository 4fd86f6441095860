#pragma once
// The shared store: the board in one PostgreSQL database that several services use at
// once. Writers take one advisory lock per commit, so the higher-score rule, the
// capacity and the order of reaching hold across services; each commit that changes
// the board sends a NOTIFY, which the other services' watchers wait on.
// A lost connection is opened again on a later call, with a back-off (pg_link.h).

#include <chrono>
#include <memory>
#include <mutex>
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
  bool List(std::vector<RankedEntry>* out, std::string* error) override;
  bool ListWeeks(std::int64_t from_week, std::vector<RankedEntry>* out, std::string* error) override;
  int InsertIfEmpty(const std::vector<Entry>& entries, std::string* error) override;
  int trimmed_at_open() const override { return trimmed_at_open_; }
  bool WaitForChanges(std::int64_t after, int timeout_ms, std::vector<RankedEntry>* out, std::string* error) override;
  bool shared() const override { return true; }
  bool CheckWritable(std::string* error) override;
  long connect_attempts() const override { return writer_reconnect_.attempts() + listener_reconnect_.attempts(); }

 private:
  struct Listener;
  bool Connect(std::string* error);
  void AddUnlimited(pqxx::work& w, const std::vector<Entry>& adds, std::int64_t next, std::vector<AddResult>* results);

  std::string address_;
  int capacity_ = 0;
  int trimmed_at_open_ = 0;
  std::mutex mutex_;  // the writer connection
  std::unique_ptr<pqxx::connection> conn_;
  PgReconnect writer_reconnect_;
  std::unique_ptr<Listener> listener_;  // used by the watcher thread only
  PgReconnect listener_reconnect_;
};

}  // namespace qh::lb
