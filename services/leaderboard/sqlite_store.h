#pragma once
// The embedded store: one SQLite file in the data folder, written in WAL mode, and a
// lock file so that only one service uses the folder. The moderation command opens the
// file beside the service (SQLite itself keeps their writes apart), and the service
// notices its commits. Thread-safe: every call takes the store's lock.

#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "services/leaderboard/schema.h"
#include "services/leaderboard/store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace qh::lb {

class SqliteStore : public Store {
 public:
  static constexpr const char* kFileName = "leaderboard.sqlite3";
  static constexpr const char* kLockName = "leaderboard.lock";
  // The WAL file never grows much past this, however the adds come.
  static constexpr std::int64_t kWalLimitBytes = 32 << 20;

  SqliteStore() = default;
  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  // capacity 0 means unlimited. A board holding more than the capacity is cut to it.
  // The schema is migrated or checked as `ddl` says; *versions (may be null) tells how.
  bool Open(const std::filesystem::path& data_dir, int capacity, SchemaDdl ddl, SchemaVersions* versions,
            std::string* error);
  // For the moderation command: the board file of a data folder that has one, whether
  // or not a service has it open.
  bool OpenToModerate(const std::filesystem::path& data_dir, SchemaDdl ddl, std::string* error);
  void Close();

  bool AddBatch(const std::vector<Entry>& adds, std::vector<AddResult>* results, std::string* error) override;
  bool List(std::vector<RankedEntry>* out, std::string* error) override;
  int InsertIfEmpty(const std::vector<Entry>& entries, std::string* error) override;
  int trimmed_at_open() const override { return trimmed_at_open_; }
  bool Moderate(Moderation what, const std::string& name, std::int32_t score, bool* found,
                std::string* error) override;
  bool ListBans(std::vector<std::string>* out, std::string* error) override;
  // Another connection's commits show in the file's data version, looked at every
  // tenth of a second.
  bool WaitForChanges(int timeout_ms, std::vector<RankedEntry>* entries, bool* whole, std::string* error) override;
  bool ListWatched(std::vector<RankedEntry>* out, std::string* error) override;
  void StopWaiting() override;
  bool CheckWritable(std::string* error) override;

 private:
  struct Statements;
  void CloseLocked();
  AddResult AddLocked(const Entry& entry, std::string* error);
  // The add on its week's board, with the reached number it will take; *taken when the
  // board took it. False on a storage error.
  bool WeekAddLocked(const Entry& entry, bool* taken, std::string* error);
  // A board with a capacity needs its size and its lowest entry at each add; it keeps
  // its entries in rank order here rather than in an index of the file (which would
  // cost every add two more pages of WAL, at random places), read again within the
  // add's transaction whenever another connection (the moderation command) has written.
  struct Rank {
    std::int32_t score;
    std::int64_t reached;
    std::string name;
    // Lowest first: the lower score, and of equal scores the one reached later.
    bool operator<(const Rank& o) const {
      if (score != o.score) return score < o.score;
      return reached != o.reached ? reached > o.reached : name < o.name;
    }
  };
  using Ranks = std::set<Rank>;
  bool RanksCurrentLocked(std::string* error);
  bool PruneWeeksLocked(const std::vector<Entry>& adds, std::string* error);
  bool ListLocked(std::vector<RankedEntry>* out, std::string* error);
  bool InsertLocked(const Entry& entry, std::string* error);
  bool Step(sqlite3_stmt* s, std::string* error);
  bool Exec(const char* sql, std::string* error);
  bool OpenFile(const std::string& file, int flags, SchemaDdl ddl, SchemaVersions* versions, std::string* error);
  bool Migrate(SchemaDdl ddl, SchemaVersions* versions, std::string* error);
  bool Prepare(std::string* error);
  std::int64_t DataVersionLocked();
  bool TrimToCapacity(std::string* error);
  std::int64_t CountLocked(std::string* error);
  std::string LastError() const;

  // Checkpoints (copying the WAL back into the file, with its fsync) run on a thread
  // and connection of their own, so the adds' commits do not wait for them; only a WAL
  // past kWalLimitBytes holds up the commit that finds it so (see BoundWalLocked).
  static constexpr int kCheckpointPages = 1000;  // SQLite's own default
  static constexpr int kBusyMs = 5000;
  void CheckpointLoop(std::string file);
  static int OnWalCommit(void* self, sqlite3* db, const char* name, int pages);
  void BoundWalLocked();
  std::int64_t PragmaLocked(const char* name);
  void StopCheckpoints();
  int wal_pages_ = 0;        // after the last commit; under mutex_
  int wal_limit_pages_ = 0;  // kWalLimitBytes in pages
  int wal_bound_at_ = 0;     // the WAL's size at which the next bounding is tried
  int passive_at_ = 0;       // the WAL's size at which the next passive checkpoint is due
  std::thread checkpointer_;
  std::mutex checkpoint_run_mutex_;  // held while a checkpoint runs, by either thread
  std::mutex checkpoint_mutex_;
  std::condition_variable checkpoint_cv_;
  bool checkpoint_due_ = false;
  bool checkpoint_stop_ = false;

  std::mutex mutex_;
  sqlite3* db_ = nullptr;
  Statements* st_ = nullptr;
  int lock_fd_ = -1;
  int capacity_ = 0;
  std::int64_t next_reached_ = 1;
  Ranks all_time_ranks_;                      // with a capacity only
  std::map<std::int64_t, Ranks> week_ranks_;  // by week, the same
  std::int64_t ranks_version_ = -1;           // the file's data version they were read at; -1: never
  int trimmed_at_open_ = 0;

  std::mutex watch_mutex_;
  std::condition_variable watch_cv_;
  bool watch_stop_ = false;
  std::int64_t watched_version_ = -1;  // -1: read the whole board next
};

}  // namespace qh::lb
