#include "services/leaderboard/sqlite_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>

namespace qh::lb {

namespace {

// Resets a prepared statement when leaving scope, so it never stays half-stepped.
class Use {
 public:
  explicit Use(sqlite3_stmt* s) : s_(s) {}
  // Bindings outlive a reset, so they are cleared too and the next use cannot see this one's
  // values.
  ~Use() {
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
  }
  Use(const Use&) = delete;
  Use& operator=(const Use&) = delete;
  sqlite3_stmt* operator*() const { return s_; }

 private:
  sqlite3_stmt* s_;
};

void BindText(sqlite3_stmt* s, int i, const std::string& v) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so v need not outlive the binding. An empty
  // string binds as empty text and not as NULL, since data() is never null.
  sqlite3_bind_text(s, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
}

// Insert and raise take the same six values, in the same order.
void BindEntry(sqlite3_stmt* s, const Entry& e, std::int64_t reached) {
  BindText(s, 1, e.name);
  sqlite3_bind_int(s, 2, e.score);
  sqlite3_bind_int(s, 3, e.seconds);
  BindText(s, 4, e.text);
  sqlite3_bind_int64(s, 5, e.date);
  sqlite3_bind_int64(s, 6, reached);
}

std::string ColumnText(sqlite3_stmt* s, int i) {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
  return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s, i))) : std::string();
}

}  // namespace

struct SqliteStore::Statements {
  sqlite3_stmt* begin = nullptr;
  sqlite3_stmt* commit = nullptr;
  sqlite3_stmt* rollback = nullptr;
  sqlite3_stmt* find = nullptr;
  sqlite3_stmt* raise = nullptr;
  sqlite3_stmt* insert = nullptr;
  sqlite3_stmt* count = nullptr;
  sqlite3_stmt* remove = nullptr;
  sqlite3_stmt* list = nullptr;
  sqlite3_stmt* banned = nullptr;
  sqlite3_stmt* data_version = nullptr;
  sqlite3_stmt* week_find = nullptr;
  sqlite3_stmt* week_put = nullptr;
  sqlite3_stmt* week_remove = nullptr;
  sqlite3_stmt* week_prune = nullptr;

  ~Statements() {
    for (sqlite3_stmt* s : {begin, commit, rollback, find, raise, insert, count, remove, list, banned, data_version,
                            week_find, week_put, week_remove, week_prune})
      sqlite3_finalize(s);
  }
};

SqliteStore::~SqliteStore() { Close(); }

std::string SqliteStore::LastError() const { return db_ ? sqlite3_errmsg(db_) : "database not open"; }

bool SqliteStore::Exec(const char* sql, std::string* error) {
  char* msg = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
    if (error) *error = msg ? msg : LastError();
    sqlite3_free(msg);
    return false;
  }
  return true;
}

// The folder lock comes first, then the file with its migration, the trim, and last the checkpoint
// thread. A failure after the lock is taken gives it back, in OpenFile too, so Open can be tried
// again.
bool SqliteStore::Open(const std::filesystem::path& data_dir, int capacity, SchemaDdl ddl, SchemaVersions* versions,
                       std::string* error) {
  std::lock_guard lock(mutex_);
  if (db_) {
    if (error) *error = "store already open";
    return false;
  }
  std::error_code ec;
  std::filesystem::create_directories(data_dir, ec);
  if (ec) {
    if (error) *error = "cannot create data folder " + data_dir.string() + ": " + ec.message();
    return false;
  }
  // One service per data folder: two would each answer from a board of their own.
  std::string lock_path = (data_dir / kLockName).string();
  // The flock is the lock, not the file's existence: the file stays after a close, and the kernel
  // drops the flock of a process that dies.
  lock_fd_ = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lock_fd_ < 0) {
    if (error) *error = "cannot open " + lock_path + ": " + std::strerror(errno);
    return false;
  }
  if (::flock(lock_fd_, LOCK_EX | LOCK_NB) != 0) {
    if (error) *error = "data folder " + data_dir.string() + " is in use by another leaderboard service";
    ::close(lock_fd_);
    lock_fd_ = -1;
    return false;
  }
  capacity_ = capacity > 0 ? capacity : 0;
  std::string file = (data_dir / kFileName).string();
  if (ddl == SchemaDdl::Never && !std::filesystem::exists(file, ec)) {
    if (error) *error = "there is no board file " + file + "; run quickhands-leaderboard --init-store first";
    CloseLocked();
    return false;
  }
  if (!OpenFile(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, ddl, versions, error)) return false;
  std::string why;
  if (!TrimToCapacity(&why)) {
    if (error) *error = "cannot open " + file + ": " + why;
    CloseLocked();
    return false;
  }
  // This must come before sqlite3_wal_hook: both calls set the same single hook, so the other way
  // round OnWalCommit would be taken out.
  sqlite3_wal_autocheckpoint(db_, 0);
  sqlite3_wal_hook(db_, &SqliteStore::OnWalCommit, this);
  // A WAL left larger than its bound (by a service killed under load) is cut back to it
  // when it starts over.
  const std::string size_limit = "PRAGMA journal_size_limit=" + std::to_string(kWalLimitBytes) + ";";
  Exec(size_limit.c_str(), nullptr);
  wal_limit_pages_ = static_cast<int>(kWalLimitBytes / std::max<std::int64_t>(1, PragmaLocked("page_size")));
  wal_bound_at_ = wal_limit_pages_;
  passive_at_ = kCheckpointPages;
  checkpoint_stop_ = false;
  checkpointer_ = std::thread([this, file] { CheckpointLoop(file); });
  return true;
}

// Takes no folder lock, so it can work on the board while the service runs. It does not create a
// missing file and starts no checkpoint thread, so SQLite's automatic checkpoints stay on.
bool SqliteStore::OpenToModerate(const std::filesystem::path& data_dir, SchemaDdl ddl, std::string* error) {
  std::lock_guard lock(mutex_);
  if (db_) {
    if (error) *error = "store already open";
    return false;
  }
  std::string file = (data_dir / kFileName).string();
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    if (error) *error = "no board in " + data_dir.string() + " (" + kFileName + " is missing)";
    return false;
  }
  return OpenFile(file, SQLITE_OPEN_READWRITE, ddl, nullptr, error);
}

bool SqliteStore::OpenFile(const std::string& file, int flags, SchemaDdl ddl, SchemaVersions* versions,
                           std::string* error) {
  // NOMUTEX turns off SQLite's own locking of the connection; mutex_ is what keeps two threads
  // from using db_ at once.
  bool ok = sqlite3_open_v2(file.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK;
  std::string why;
  if (ok) {
    sqlite3_busy_timeout(db_, kBusyMs);
    // WAL with synchronous=NORMAL: a commit is in the WAL file before we reply, so a
    // killed process loses nothing; only a power cut may lose the last commits.
    ok = Exec("PRAGMA journal_mode=WAL;", &why) && Exec("PRAGMA synchronous=NORMAL;", &why) &&
         Migrate(ddl, versions, &why) && Prepare(&why);
  } else {
    why = LastError();
  }
  if (ok) {
    sqlite3_stmt* s = nullptr;
    ok = sqlite3_prepare_v2(db_, "PRAGMA journal_mode;", -1, &s, nullptr) == SQLITE_OK &&
         sqlite3_step(s) == SQLITE_ROW && ColumnText(s, 0) == "wal";
    sqlite3_finalize(s);
    if (!ok) why = "the database would not switch to WAL mode";
  }
  if (ok) {
    sqlite3_stmt* s = nullptr;
    // Numbers for the order of reaching go on after the highest one stored on either board: with
    // 41 in entries and 57 in week_entries the next is 58, and an empty file starts at 1.
    ok = sqlite3_prepare_v2(db_,
                            "SELECT MAX((SELECT COALESCE(MAX(reached), 0) FROM entries),"
                            " (SELECT COALESCE(MAX(reached), 0) FROM week_entries));",
                            -1, &s, nullptr) == SQLITE_OK &&
         sqlite3_step(s) == SQLITE_ROW;
    if (ok) next_reached_ = sqlite3_column_int64(s, 0) + 1;
    sqlite3_finalize(s);
    if (!ok) why = LastError();
  }
  if (ok) {
    watched_version_ = DataVersionLocked();
    ok = watched_version_ >= 0;
    if (!ok) why = LastError();
  }
  if (!ok) {
    if (error) *error = "cannot open " + file + ": " + why;
    CloseLocked();
  }
  return ok;
}

// Brings the schema from the version found to the latest. With Never it only checks the version
// and opens no transaction, which is why fail rolls back for IfOld alone. A file without a
// schema_version table counts as version 0.
bool SqliteStore::Migrate(SchemaDdl ddl, SchemaVersions* versions, std::string* error) {
  // Read and migrate in one write transaction; the folder's lock keeps other services
  // out, and an interrupted migration leaves the old version whole.
  if (ddl == SchemaDdl::IfOld && !Exec("BEGIN IMMEDIATE;", error)) return false;
  auto fail = [&](std::string why) {
    if (ddl == SchemaDdl::IfOld) Exec("ROLLBACK;", nullptr);
    if (error) *error = std::move(why);
    return false;
  };
  int found = 0;
  sqlite3_stmt* s = nullptr;
  bool ok = sqlite3_prepare_v2(db_, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'schema_version';",
                               -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW;
  const bool has_table = ok && sqlite3_column_int(s, 0) > 0;
  sqlite3_finalize(s);
  if (ok && has_table) {
    ok = sqlite3_prepare_v2(db_, "SELECT COALESCE(MAX(version), 0) FROM schema_version;", -1, &s, nullptr) ==
             SQLITE_OK &&
         sqlite3_step(s) == SQLITE_ROW;
    if (ok) found = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
  }
  if (!ok) return fail(LastError());
  if (std::string why = CheckSchemaVersion(found, ddl); !why.empty()) return fail(why);
  if (versions) *versions = {found, found};
  if (ddl == SchemaDdl::Never) return true;
  const int latest = LatestSchemaVersion();
  if (found == latest) return Exec("COMMIT;", error);
  std::string why;
  if (!has_table && !Exec("CREATE TABLE schema_version(version INTEGER NOT NULL);", &why)) return fail(why);
  for (const Migration& m : Migrations()) {
    // With version 2 found and 4 the latest, migrations 3 and 4 run; a failure in 4 takes back 3
    // as well.
    if (m.version > found && !Exec(m.sqlite, &why)) return fail("migration " + std::to_string(m.version) + ": " + why);
  }
  const std::string record = "DELETE FROM schema_version; INSERT INTO schema_version VALUES(" + std::to_string(latest) + ");";
  if (!Exec(record.c_str(), &why) || !Exec("COMMIT;", &why)) return fail(why);
  if (versions) versions->now = latest;
  return true;
}

bool SqliteStore::Prepare(std::string* error) {
  st_ = new Statements;
  // Placeholders 1 to 6 are the ones BindEntry fills, so the week in week_find and week_put is ?7.
  // week_remove and week_prune have a numbering of their own, with the week as ?1.
  struct Item {
    sqlite3_stmt** slot;
    const char* sql;
  } items[] = {
      {&st_->begin, "BEGIN IMMEDIATE;"},
      {&st_->commit, "COMMIT;"},
      {&st_->rollback, "ROLLBACK;"},
      {&st_->find, "SELECT score, reached FROM entries WHERE name = ?1;"},
      {&st_->raise, "UPDATE entries SET score = ?2, seconds = ?3, text = ?4, date = ?5, reached = ?6 WHERE name = ?1;"},
      {&st_->insert, "INSERT INTO entries(name, score, seconds, text, date, reached) VALUES(?1, ?2, ?3, ?4, ?5, ?6);"},
      {&st_->count, "SELECT COUNT(*) FROM entries;"},
      {&st_->remove, "DELETE FROM entries WHERE name = ?1;"},
      // The all-time board as week 0, first.
      {&st_->list,
       "SELECT name, score, seconds, text, date, reached, 0 AS week FROM entries"
       " UNION ALL SELECT name, score, seconds, text, date, reached, week FROM week_entries"
       " ORDER BY week, score DESC, reached ASC;"},
      {&st_->banned, "SELECT 1 FROM bans WHERE name = ?1;"},
      {&st_->data_version, "PRAGMA data_version;"},
      {&st_->week_find, "SELECT score, reached FROM week_entries WHERE week = ?7 AND name = ?1;"},
      {&st_->week_put,
       "INSERT OR REPLACE INTO week_entries(week, name, score, seconds, text, date, reached)"
       " VALUES(?7, ?1, ?2, ?3, ?4, ?5, ?6);"},
      {&st_->week_remove, "DELETE FROM week_entries WHERE week = ?1 AND name = ?2;"},
      {&st_->week_prune, "DELETE FROM week_entries WHERE week < ?1;"},
  };
  for (auto& item : items) {
    if (sqlite3_prepare_v3(db_, item.sql, -1, SQLITE_PREPARE_PERSISTENT, item.slot, nullptr) != SQLITE_OK) {
      if (error) *error = LastError();
      return false;
    }
  }
  return true;
}

void SqliteStore::Close() {
  std::lock_guard lock(mutex_);
  CloseLocked();
}

// Runs inside a commit on db_, so with mutex_ held, which guards wal_pages_ and passive_at_. It
// only marks a checkpoint as due, since copying pages here would hold up the writer. At 1,000
// pages a step, a commit that leaves 1,003 pages wakes the thread, and the next wake comes at
// 2,003.
int SqliteStore::OnWalCommit(void* self, sqlite3*, const char*, int pages) {
  auto* store = static_cast<SqliteStore*>(self);
  if (pages < store->wal_pages_) store->passive_at_ = kCheckpointPages;  // the WAL started over
  store->wal_pages_ = pages;
  // SQLite's own default: a checkpoint once the WAL holds 1,000 pages, and again each
  // 1,000 more while it does not start over; a page written many times in between is
  // copied once.
  if (pages >= store->passive_at_) {
    store->passive_at_ = pages + kCheckpointPages;
    {
      // Set under the lock, so the thread cannot miss it between testing its condition and going
      // to sleep.
      std::lock_guard lock(store->checkpoint_mutex_);
      store->checkpoint_due_ = true;
    }
    store->checkpoint_cv_.notify_one();
  }
  return SQLITE_OK;
}

void SqliteStore::CheckpointLoop(std::string file) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 1000);
    // A connection finds out that the file is in WAL mode only once it reads it; until
    // then its checkpoints do nothing at all.
    sqlite3_exec(db, "PRAGMA schema_version;", nullptr, nullptr, nullptr);
    std::unique_lock lock(checkpoint_mutex_);
    while (true) {
      checkpoint_cv_.wait(lock, [this] { return checkpoint_due_ || checkpoint_stop_; });
      if (checkpoint_stop_) break;
      checkpoint_due_ = false;
      // Unlocked while it copies, or a commit could wait in OnWalCommit for the whole checkpoint.
      // One that falls due meanwhile sets the flag again and is seen on the next turn.
      lock.unlock();
      {
        // Passive: copies what it can without ever holding up a writer.
        std::lock_guard running(checkpoint_run_mutex_);
        sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
      }
      lock.lock();
    }
  }
  sqlite3_close(db);
}

void SqliteStore::BoundWalLocked() {
  // Under adds that never pause, no passive checkpoint finds the WAL wholly copied
  // between two commits, so it never starts over and only grows. Past its bound the
  // writer copies the rest itself (little, after the passive ones) and its next commit
  // starts the WAL from the beginning.
  if (wal_pages_ < wal_limit_pages_) {
    wal_bound_at_ = wal_limit_pages_;
    return;
  }
  if (wal_pages_ < wal_bound_at_) return;
  // SQLite allows one checkpoint at a time. Waiting here for the passive one to end keeps the
  // RESTART below, which runs without a busy timeout, from failing because of it.
  std::lock_guard running(checkpoint_run_mutex_);
  sqlite3_busy_timeout(db_, 0);  // never wait for a reader in the way: try again later
  // RESTART also needs the readers to be done with the WAL. When it fails, the next try waits for
  // kCheckpointPages more: with 1,000 of them, a failure at 17,000 pages puts it off to 18,000.
  if (sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr) != SQLITE_OK)
    wal_bound_at_ = wal_pages_ + kCheckpointPages;
  sqlite3_busy_timeout(db_, kBusyMs);
}

std::int64_t SqliteStore::PragmaLocked(const char* name) {
  const std::string sql = std::string("PRAGMA ") + name + ";";
  sqlite3_stmt* s = nullptr;
  std::int64_t value = -1;
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
    value = sqlite3_column_int64(s, 0);
  sqlite3_finalize(s);
  return value;
}

// The thread never takes mutex_, so joining it while the closing caller holds mutex_ cannot
// deadlock. It is not joinable when it was never started or has been joined already, as in a
// second close.
void SqliteStore::StopCheckpoints() {
  if (!checkpointer_.joinable()) return;
  {
    std::lock_guard lock(checkpoint_mutex_);
    checkpoint_stop_ = true;
  }
  checkpoint_cv_.notify_one();
  checkpointer_.join();
}

void SqliteStore::CloseLocked() {
  StopCheckpoints();  // first, so the last connection's close checkpoints and removes the WAL
  // Statements go before the connection, since sqlite3_close refuses while one is left
  // unfinalized. The fields return to their closed values, so this can run on a half-opened store,
  // or twice.
  delete st_;
  st_ = nullptr;
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
  if (lock_fd_ >= 0) ::close(lock_fd_);  // closing drops the flock
  lock_fd_ = -1;
}

std::int64_t SqliteStore::CountLocked(std::string* error) {
  Use s(st_->count);
  if (sqlite3_step(*s) != SQLITE_ROW) {
    if (error) *error = LastError();
    return -1;
  }
  return sqlite3_column_int64(*s, 0);
}

// Cuts the all-time board down when more is stored than the capacity allows. OFFSET skips the
// entries to keep and LIMIT -1 takes the rest: capacity 100 with 103 rows deletes the 3 lowest,
// the later of two equal scores ranking lower.
bool SqliteStore::TrimToCapacity(std::string* error) {
  if (capacity_ == 0) return true;
  std::int64_t count = CountLocked(error);
  if (count < 0) return false;
  if (count <= capacity_) return true;
  sqlite3_stmt* s = nullptr;
  bool ok = sqlite3_prepare_v2(db_,
                               "DELETE FROM entries WHERE name IN (SELECT name FROM entries"
                               " ORDER BY score DESC, reached ASC LIMIT -1 OFFSET ?1);",
                               -1, &s, nullptr) == SQLITE_OK;
  if (ok) {
    sqlite3_bind_int(s, 1, capacity_);
    ok = sqlite3_step(s) == SQLITE_DONE;
  }
  sqlite3_finalize(s);
  if (!ok) {
    if (error) *error = LastError();
    return false;
  }
  trimmed_at_open_ = static_cast<int>(count - capacity_);
  return true;
}

// Uses next_reached_ without moving it on. The caller does that once the row is in, so the
// all-time row and the week row of one add can share the number.
bool SqliteStore::InsertLocked(const Entry& e, std::string* error) {
  Use s(st_->insert);
  BindEntry(*s, e, next_reached_);
  if (sqlite3_step(*s) != SQLITE_DONE) {
    if (error) *error = LastError();
    return false;
  }
  return true;
}

bool SqliteStore::Step(sqlite3_stmt* s, std::string* error) {
  Use use(s);
  if (sqlite3_step(s) == SQLITE_DONE) return true;
  if (error) *error = LastError();
  return false;
}

// Adds the entries in order in one transaction, with one result for each. When a statement fails
// part way, the rows, the numbers handed out and the results are all taken back. An entry that is
// banned, kept or finds the board full is a result and not an error.
bool SqliteStore::AddBatch(const std::vector<Entry>& adds, std::vector<AddResult>* results, std::string* error) {
  std::lock_guard lock(mutex_);
  results->clear();
  if (!db_) {
    if (error) *error = "store not open";
    return false;
  }
  if (!Step(st_->begin, error)) return false;
  const std::int64_t first_reached = next_reached_;
  bool changed = false;
  bool failed = !RanksCurrentLocked(error) || !PruneWeeksLocked(adds, error);
  for (const Entry& e : adds) {
    if (failed) break;
    AddResult r = AddLocked(e, error);
    bool week_taken = false;
    // An entry the all-time board did not take still tries the week's: 50 against an old best of
    // 80 may be this week's best. A banned name tries neither.
    if (r.outcome == AddOutcome::Failed || (r.outcome != AddOutcome::Banned && !WeekAddLocked(e, &week_taken, error)))
      break;
    const bool all_time = r.outcome == AddOutcome::Inserted || r.outcome == AddOutcome::Raised;
    if (all_time || week_taken) {
      // Both boards' rows of one add share their place in the order of reaching.
      const std::int64_t reached = next_reached_++;
      if (all_time) r.reached = reached;
      if (week_taken) r.week_reached = reached;
      changed = true;
    }
    results->push_back(std::move(r));
  }
  if (results->size() == adds.size()) {
    if (!changed) return Step(st_->rollback, error);  // nothing to write
    if (Step(st_->commit, error)) {
      BoundWalLocked();
      return true;
    }
  }
  // No error pointer here, so the message of the first failure stays.
  Step(st_->rollback, nullptr);
  next_reached_ = first_reached;
  ranks_version_ = -1;  // they took what was rolled back
  results->clear();
  return false;
}

// Makes the rankings in memory match the file; they are needed only with a capacity, to know the
// lowest entry without a query. data_version moves when another connection commits but not for
// this one's own commits, so adds update the sets themselves and other writers here mark them
// stale.
bool SqliteStore::RanksCurrentLocked(std::string* error) {
  if (capacity_ == 0) return true;
  // Inside the add's transaction: what another connection wrote is in the file now.
  const std::int64_t version = DataVersionLocked();
  if (version >= 0 && version == ranks_version_) return true;
  auto read = [&](const char* sql, bool weeks) {
    sqlite3_stmt* s = nullptr;
    bool ok = sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) == SQLITE_OK;
    int rc = SQLITE_DONE;
    while (ok && (rc = sqlite3_step(s)) == SQLITE_ROW) {
      // The week query has the week as column 0, so its name, score and reached start one further
      // on.
      const int c = weeks ? 1 : 0;
      Ranks& board = weeks ? week_ranks_[sqlite3_column_int64(s, 0)] : all_time_ranks_;
      board.insert({sqlite3_column_int(s, c + 1), sqlite3_column_int64(s, c + 2), ColumnText(s, c)});
    }
    sqlite3_finalize(s);
    if (ok && rc == SQLITE_DONE) return true;
    if (error) *error = LastError();
    return false;
  };
  all_time_ranks_.clear();
  week_ranks_.clear();
  if (version < 0 || !read("SELECT name, score, reached FROM entries;", false) ||
      !read("SELECT week, name, score, reached FROM week_entries;", true)) {
    ranks_version_ = -1;
    if (error && version < 0) *error = LastError();
    return false;
  }
  ranks_version_ = version;
  return true;
}

// Tries one entry on the all-time board: first the ban, then the old score, then the room. The
// sets are changed right after each write, so the next entry of the batch is judged against the
// board as it then stands.
AddResult SqliteStore::AddLocked(const Entry& e, std::string* error) {
  AddResult result;
  {
    Use b(st_->banned);
    BindText(*b, 1, e.name);
    int rc = sqlite3_step(*b);
    if (rc == SQLITE_ROW) {
      result.outcome = AddOutcome::Banned;
      return result;
    }
    if (rc != SQLITE_DONE) {
      if (error) *error = LastError();
      return result;
    }
  }
  std::optional<Rank> old;
  {
    Use f(st_->find);
    BindText(*f, 1, e.name);
    int rc = sqlite3_step(*f);
    if (rc == SQLITE_ROW) {
      // Holds the stored score and reached, not the new ones, because the erase below has to find
      // this same Rank in the set.
      old = Rank{sqlite3_column_int(*f, 0), sqlite3_column_int64(*f, 1), e.name};
    } else if (rc != SQLITE_DONE) {
      if (error) *error = LastError();
      return result;
    }
  }
  if (old) {
    // An equal score keeps the old row, and with it the earlier place among equals.
    if (e.score <= old->score) {
      result.outcome = AddOutcome::Kept;
      return result;
    }
    Use u(st_->raise);
    BindEntry(*u, e, next_reached_);
    if (sqlite3_step(*u) != SQLITE_DONE) {
      if (error) *error = LastError();
      return result;
    }
    if (capacity_ > 0) {
      all_time_ranks_.erase(*old);
      all_time_ranks_.insert({e.score, next_reached_, e.name});
    }
    result.outcome = AddOutcome::Raised;
    return result;
  }
  // With capacity 100 and a lowest score of 40, a new name with 40 is refused and one with 41
  // takes the lowest entry's place. A raise has returned above, as it needs no room.
  if (capacity_ > 0 && all_time_ranks_.size() >= static_cast<std::size_t>(capacity_)) {
    const Rank& lowest = *all_time_ranks_.begin();
    // A newcomer with an equal score reached it later, so it would rank below.
    if (e.score <= lowest.score) {
      result.outcome = AddOutcome::BoardFull;
      return result;
    }
    Use d(st_->remove);
    BindText(*d, 1, lowest.name);
    if (sqlite3_step(*d) != SQLITE_DONE) {
      if (error) *error = LastError();
      return result;
    }
    all_time_ranks_.erase(all_time_ranks_.begin());
  }
  // If this fails after the removal above, AddBatch rolls the row back and has the sets read
  // again.
  if (!InsertLocked(e, error)) return result;
  if (capacity_ > 0) all_time_ranks_.insert({e.score, next_reached_, e.name});
  result.outcome = AddOutcome::Inserted;
  return result;
}

// The bound comes from the newest date in the batch and not from the clock: adds of weeks 12 and
// 13 delete what is older than 12. Rows and sets are cut at the same week.
bool SqliteStore::PruneWeeksLocked(const std::vector<Entry>& adds, std::string* error) {
  // Only this week's board and the last one are ever read.
  std::int64_t latest = 0;
  for (const Entry& e : adds) latest = std::max(latest, WeekOf(e.date));
  Use p(st_->week_prune);
  sqlite3_bind_int64(*p, 1, latest - 1);
  if (sqlite3_step(*p) == SQLITE_DONE) {
    week_ranks_.erase(week_ranks_.begin(), week_ranks_.lower_bound(latest - 1));
    return true;
  }
  if (error) *error = LastError();
  return false;
}

// Returns false only for a database error. An entry the week's board does not take returns true
// with *taken left alone, so the caller has to set it to false first.
bool SqliteStore::WeekAddLocked(const Entry& e, bool* taken, std::string* error) {
  const std::int64_t week = WeekOf(e.date);
  auto fail = [&] {
    if (error) *error = LastError();
    return false;
  };
  std::optional<Rank> old;
  {
    Use f(st_->week_find);
    BindText(*f, 1, e.name);
    sqlite3_bind_int64(*f, 7, week);
    int rc = sqlite3_step(*f);
    if (rc == SQLITE_ROW) {
      if (e.score <= sqlite3_column_int64(*f, 0)) return true;
      old = Rank{sqlite3_column_int(*f, 0), sqlite3_column_int64(*f, 1), e.name};
    } else if (rc != SQLITE_DONE) {
      return fail();
    }
  }
  Ranks* ranks = capacity_ > 0 ? &week_ranks_[week] : nullptr;
  if (!old && ranks && ranks->size() >= static_cast<std::size_t>(capacity_)) {
    const Rank& lowest = *ranks->begin();
    if (e.score <= lowest.score) return true;
    Use d(st_->week_remove);
    // The week is first and the name second here, unlike in week_find and week_put.
    sqlite3_bind_int64(*d, 1, week);
    BindText(*d, 2, lowest.name);
    if (sqlite3_step(*d) != SQLITE_DONE) return fail();
    ranks->erase(ranks->begin());
  }
  // One statement serves a new name and a raised one, as REPLACE removes the old row itself; the
  // set needs its old Rank erased by hand.
  Use u(st_->week_put);
  BindEntry(*u, e, next_reached_);
  sqlite3_bind_int64(*u, 7, week);
  if (sqlite3_step(*u) != SQLITE_DONE) return fail();
  if (ranks) {
    if (old) ranks->erase(*old);
    ranks->insert({e.score, next_reached_, e.name});
  }
  *taken = true;
  return true;
}

bool SqliteStore::CheckWritable(std::string* error) {
  std::lock_guard lock(mutex_);
  if (!db_) {
    if (error) *error = "store not open";
    return false;
  }
  // Takes the write lock and writes nothing; refused on a read-only file or folder.
  bool ok = Exec("BEGIN IMMEDIATE; UPDATE entries SET score = score WHERE 0;", error);
  // Also run when BEGIN was refused; then there is nothing to roll back and the error is dropped.
  Exec("ROLLBACK;", nullptr);
  return ok;
}

bool SqliteStore::List(std::vector<RankedEntry>* out, std::string* error) {
  std::lock_guard lock(mutex_);
  out->clear();
  if (!db_) {
    if (error) *error = "store not open";
    return false;
  }
  return ListLocked(out, error);
}

// Gives the all-time entries as week 0 and then the weeks in ascending order, each board best
// first and equal scores by who reached them first.
bool SqliteStore::ListLocked(std::vector<RankedEntry>* out, std::string* error) {
  out->clear();
  Use s(st_->list);
  int rc;
  while ((rc = sqlite3_step(*s)) == SQLITE_ROW) {
    RankedEntry r;
    r.entry.name = ColumnText(*s, 0);
    r.entry.score = sqlite3_column_int(*s, 1);
    r.entry.seconds = sqlite3_column_int(*s, 2);
    r.entry.text = ColumnText(*s, 3);
    r.entry.date = sqlite3_column_int64(*s, 4);
    r.reached = sqlite3_column_int64(*s, 5);
    r.week = sqlite3_column_int64(*s, 6);
    out->push_back(std::move(r));
  }
  // The loop ends on an error too, and a partly read board is cleared, not handed out.
  if (rc != SQLITE_DONE) {
    if (error) *error = LastError();
    out->clear();
    return false;
  }
  return true;
}

// Fills an all-time board that has no entries yet. Gives the number inserted, 0 when there were
// entries already, and -1 on failure.
int SqliteStore::InsertIfEmpty(const std::vector<Entry>& entries, std::string* error) {
  std::lock_guard lock(mutex_);
  if (!db_) {
    if (error) *error = "store not open";
    return -1;
  }
  if (!Exec("BEGIN IMMEDIATE;", error)) return -1;
  // InsertLocked does not touch the sets, and this connection's own writes do not move
  // data_version, so the sets are marked stale by hand.
  ranks_version_ = -1;
  std::int64_t count = CountLocked(error);
  int inserted = 0;
  bool ok = count >= 0;
  if (ok && count == 0) {
    std::int64_t first_reached = next_reached_;
    for (const Entry& e : entries) {
      // Entries past the capacity are left out, so their order decides which ones stay.
      if (capacity_ > 0 && inserted >= capacity_) break;
      if (!InsertLocked(e, error)) {
        ok = false;
        break;
      }
      ++next_reached_;
      ++inserted;
    }
    if (ok) ok = Exec("COMMIT;", error);
    if (!ok) next_reached_ = first_reached;
  }
  // This also ends the transaction when the board already had entries.
  if (!ok || inserted == 0) Exec("ROLLBACK;", nullptr);
  return ok ? inserted : -1;
}

std::int64_t SqliteStore::DataVersionLocked() {
  Use s(st_->data_version);
  return sqlite3_step(*s) == SQLITE_ROW ? sqlite3_column_int64(*s, 0) : -1;
}

// Looks once for commits by other connections, after a wait of at most 100 ms, since SQLite sends
// no notice of them. *whole says that the boards have changed and are to be read again with
// ListWatched; entries is left empty.
bool SqliteStore::WaitForChanges(int timeout_ms, std::vector<RankedEntry>* entries, bool* whole,
                                 std::string* error) {
  entries->clear();
  *whole = false;
  {
    // Waits on a mutex of its own, so adds can go on meanwhile. A stop returns true with *whole
    // still false.
    std::unique_lock lock(watch_mutex_);
    if (watch_cv_.wait_for(lock, std::chrono::milliseconds(std::min(timeout_ms, 100)), [this] { return watch_stop_; }))
      return true;
  }
  std::lock_guard lock(mutex_);
  if (!db_) {
    if (error) *error = "store not open";
    return false;
  }
  std::int64_t version = DataVersionLocked();
  if (version < 0) {
    if (error) *error = LastError();
    return false;
  }
  *whole = version != watched_version_;
  watched_version_ = version;
  return true;
}

// A commit that falls between WaitForChanges and this read is in the list already and is reported
// once more at the next look, so it is not missed.
bool SqliteStore::ListWatched(std::vector<RankedEntry>* out, std::string* error) {
  std::lock_guard lock(mutex_);
  if (db_ && ListLocked(out, error)) return true;
  if (error && !db_) *error = "store not open";
  watched_version_ = -1;  // so the next look reads it again
  return false;
}

void SqliteStore::StopWaiting() {
  {
    std::lock_guard lock(watch_mutex_);
    // Stays set, so later calls of WaitForChanges return at once.
    watch_stop_ = true;
  }
  watch_cv_.notify_all();
}

// A ban or a delete also removes the name's rows from the all-time and week boards, in the same
// transaction. *found tells whether the name had a row to change; for a ban it tells whether the
// name was not banned before.
bool SqliteStore::Moderate(Moderation what, const std::string& name, std::int32_t score, bool* found,
                           std::string* error) {
  // Indexed by the value of Moderation, so the order has to match the enum.
  static constexpr const char* kStatements[] = {
      "DELETE FROM entries WHERE name = ?1;",
      "UPDATE entries SET score = ?2 WHERE name = ?1;",
      "INSERT OR IGNORE INTO bans(name) VALUES(?1);",
      "DELETE FROM bans WHERE name = ?1;",
  };
  std::lock_guard lock(mutex_);
  if (!db_) {
    if (error) *error = "store not open";
    return false;
  }
  auto run = [&](const char* sql) {
    sqlite3_stmt* s = nullptr;
    bool ok = sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) == SQLITE_OK;
    if (ok) {
      BindText(s, 1, name);
      // Only the score update has a second placeholder, and binding one that does not exist is an
      // error.
      if (sqlite3_bind_parameter_count(s) > 1) sqlite3_bind_int(s, 2, score);
      ok = sqlite3_step(s) == SQLITE_DONE;
    }
    sqlite3_finalize(s);
    if (!ok && error) *error = LastError();
    return ok;
  };
  if (!Step(st_->begin, error)) return false;
  ranks_version_ = -1;
  bool ok = run(kStatements[static_cast<int>(what)]);
  *found = ok && sqlite3_changes(db_) > 0;
  if (ok && what == Moderation::Ban) ok = run(kStatements[static_cast<int>(Moderation::Delete)]);
  if (ok && (what == Moderation::Delete || what == Moderation::Ban)) {
    ok = run("DELETE FROM week_entries WHERE name = ?1;");
    // A name with rows only on a week's board counts as found too.
    if (what == Moderation::Delete) *found = *found || (ok && sqlite3_changes(db_) > 0);
  }
  if (ok && Step(st_->commit, error)) return true;
  Step(st_->rollback, nullptr);
  return false;
}

bool SqliteStore::ListBans(std::vector<std::string>* out, std::string* error) {
  std::lock_guard lock(mutex_);
  out->clear();
  if (!db_) {
    if (error) *error = "store not open";
    return false;
  }
  sqlite3_stmt* s = nullptr;
  bool ok = sqlite3_prepare_v2(db_, "SELECT name FROM bans ORDER BY name;", -1, &s, nullptr) == SQLITE_OK;
  int rc = SQLITE_DONE;
  while (ok && (rc = sqlite3_step(s)) == SQLITE_ROW) out->push_back(ColumnText(s, 0));
  sqlite3_finalize(s);
  // The loop also stops on an error, so only SQLITE_DONE means the whole list was read.
  if (ok && rc == SQLITE_DONE) return true;
  if (error) *error = LastError();
  return false;
}

}  // namespace qh::lb
