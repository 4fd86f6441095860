/*
 * Stores ranked entries in an SQLite file and commits each add in a transaction of its own. Open
 * must succeed first: it locks the folder, creates the schema, prepares the statements, sets
 * next_reached_ and trims the table to capacity. Add then opens a transaction, lets AddLocked
 * decide between inserting, raising and refusing, and commits only if a row changed. The public
 * calls that touch the database hold mutex_ throughout, and the helpers they call expect it to be
 * held already, since it is not recursive.
 */
#include "services/leaderboard/store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <optional>
#include <system_error>

namespace qh::lb {

namespace {

// Resets a prepared statement when leaving scope, so it never stays half-stepped.
class Use {
 public:
  explicit Use(sqlite3_stmt* s) : s_(s) {}
  ~Use() {
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
  }
  // A copy would reset the same statement a second time, possibly while the other guard's owner is
  // still stepping through it.
  Use(const Use&) = delete;
  Use& operator=(const Use&) = delete;
  sqlite3_stmt* operator*() const { return s_; }

 private:
  sqlite3_stmt* s_;
};

void BindText(sqlite3_stmt* s, int i, const std::string& v) {
  // Passing the length lets text with embedded zero bytes through whole.
  sqlite3_bind_text(s, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
}

// Insert and raise take the same six values, in the same order.
void BindEntry(sqlite3_stmt* s, const Entry& e, std::int64_t reached) {
  // The numbers match ?1 to ?6 in both statements; the UPDATE uses ?1 in its WHERE clause, so the
  // name comes first in each.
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

// The primary key allows one row per name, which is why a better score updates a row instead of
// adding one. The index holds the ranking order, so it can serve the list read forwards and the
// lowest entry read backwards.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS entries("
    " name TEXT PRIMARY KEY NOT NULL,"
    " score INTEGER NOT NULL,"
    " seconds INTEGER NOT NULL,"
    " text TEXT NOT NULL,"
    " date INTEGER NOT NULL,"
    " reached INTEGER NOT NULL);"
    "CREATE INDEX IF NOT EXISTS entries_rank ON entries(score DESC, reached ASC);";

}  // namespace

// Owns the prepared statements, which must be finalized before the connection closes:
// sqlite3_close refuses while any remain.
struct Store::Statements {
  sqlite3_stmt* begin = nullptr;
  sqlite3_stmt* commit = nullptr;
  sqlite3_stmt* rollback = nullptr;
  sqlite3_stmt* find = nullptr;
  sqlite3_stmt* raise = nullptr;
  sqlite3_stmt* insert = nullptr;
  sqlite3_stmt* count = nullptr;
  sqlite3_stmt* lowest = nullptr;
  sqlite3_stmt* remove = nullptr;
  sqlite3_stmt* list = nullptr;

  ~Statements() {
    for (sqlite3_stmt* s : {begin, commit, rollback, find, raise, insert, count, lowest, remove, list})
      sqlite3_finalize(s);
  }
};

Store::~Store() { Close(); }

// Returned as a string because SQLite owns the message and may overwrite it on the next call.
std::string Store::LastError() const { return db_ ? sqlite3_errmsg(db_) : "database not open"; }

bool Store::Exec(const char* sql, std::string* error) {
  char* msg = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
    if (error) *error = msg ? msg : LastError();
    // The message comes from SQLite's allocator and must go back to it; null is accepted.
    sqlite3_free(msg);
    return false;
  }
  return true;
}

bool Store::Open(const std::filesystem::path& data_dir, int capacity, std::string* error) {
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
  // One service per data folder: the reply cache assumes nobody else writes the file.
  std::string lock_path = (data_dir / kLockName).string();
  lock_fd_ = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  // LOCK_NB makes a second service fail at once instead of waiting for the first to exit.
  if (lock_fd_ < 0 || ::flock(lock_fd_, LOCK_EX | LOCK_NB) != 0) {
    if (error) *error = "data folder " + data_dir.string() + " is in use by another leaderboard service";
    if (lock_fd_ >= 0) ::close(lock_fd_);
    lock_fd_ = -1;
    return false;
  }
  // A negative capacity is treated like 0, which means unlimited.
  capacity_ = capacity > 0 ? capacity : 0;
  std::string file = (data_dir / kFileName).string();
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  bool ok = sqlite3_open_v2(file.c_str(), &db_, flags, nullptr) == SQLITE_OK;
  std::string why;
  if (ok) {
    sqlite3_busy_timeout(db_, 5000);
    // WAL with synchronous=NORMAL: a commit is in the WAL file before we reply, so a
    // killed process loses nothing; only a power cut may lose the last commits.
    ok = Exec("PRAGMA journal_mode=WAL;", &why) && Exec("PRAGMA synchronous=NORMAL;", &why) &&
         Exec(kSchema, &why) && Prepare(&why);
  } else {
    // A failed open usually still yields a handle that carries the message, so it is read here and
    // the handle is closed by CloseLocked below.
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
    ok = sqlite3_prepare_v2(db_, "SELECT COALESCE(MAX(reached), 0) FROM entries;", -1, &s, nullptr) == SQLITE_OK &&
         sqlite3_step(s) == SQLITE_ROW;
    // COALESCE turns the missing maximum of an empty table into 0, so the first number is 1. A
    // stored maximum of 7 gives 8.
    if (ok) next_reached_ = sqlite3_column_int64(s, 0) + 1;
    sqlite3_finalize(s);
    if (!ok) why = LastError();
  }
  // Runs after Prepare, because it counts the rows with a prepared statement.
  if (ok) ok = TrimToCapacity(&why);
  if (!ok) {
    if (error) *error = "cannot open " + file + ": " + why;
    CloseLocked();
    return false;
  }
  return true;
}

bool Store::Prepare(std::string* error) {
  st_ = new Statements;
  struct Item {
    sqlite3_stmt** slot;
    const char* sql;
  } items[] = {
      {&st_->begin, "BEGIN IMMEDIATE;"},
      {&st_->commit, "COMMIT;"},
      {&st_->rollback, "ROLLBACK;"},
      {&st_->find, "SELECT score FROM entries WHERE name = ?1;"},
      {&st_->raise, "UPDATE entries SET score = ?2, seconds = ?3, text = ?4, date = ?5, reached = ?6 WHERE name = ?1;"},
      {&st_->insert, "INSERT INTO entries(name, score, seconds, text, date, reached) VALUES(?1, ?2, ?3, ?4, ?5, ?6);"},
      {&st_->count, "SELECT COUNT(*) FROM entries;"},
      {&st_->lowest, "SELECT name, score FROM entries ORDER BY score ASC, reached DESC LIMIT 1;"},
      {&st_->remove, "DELETE FROM entries WHERE name = ?1;"},
      {&st_->list, "SELECT name, score, seconds, text, date FROM entries ORDER BY score DESC, reached ASC;"},
  };
  for (auto& item : items) {
    if (sqlite3_prepare_v3(db_, item.sql, -1, SQLITE_PREPARE_PERSISTENT, item.slot, nullptr) != SQLITE_OK) {
      if (error) *error = LastError();
      return false;
    }
  }
  return true;
}

void Store::Close() {
  std::lock_guard lock(mutex_);
  CloseLocked();
}

// Copes with a store that is closed or only partly opened, so Open's failure path, Close and the
// destructor can share it. The file lock goes last, after the database is closed, so another
// service cannot enter earlier.
void Store::CloseLocked() {
  delete st_;
  st_ = nullptr;
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
  if (lock_fd_ >= 0) ::close(lock_fd_);  // closing drops the flock
  lock_fd_ = -1;
}

std::int64_t Store::CountLocked(std::string* error) {
  Use s(st_->count);
  if (sqlite3_step(*s) != SQLITE_ROW) {
    if (error) *error = LastError();
    // No count can be negative, so callers test for a value below 0 to detect an error.
    return -1;
  }
  return sqlite3_column_int64(*s, 0);
}

bool Store::TrimToCapacity(std::string* error) {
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
    // The capacity is the number of top-ranked rows to skip: 10 with 12 rows deletes ranks 11 and
    // 12, and trimmed_at_open_ becomes 2.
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

bool Store::InsertLocked(const Entry& e, std::string* error) {
  Use s(st_->insert);
  BindEntry(*s, e, next_reached_);
  if (sqlite3_step(*s) != SQLITE_DONE) {
    if (error) *error = LastError();
    return false;
  }
  return true;
}

AddOutcome Store::Add(const Entry& entry, std::string* error) {
  std::lock_guard lock(mutex_);
  if (!db_) {
    if (error) *error = "store not open";
    return AddOutcome::Failed;
  }
  {
    // The write lock is taken before AddLocked reads, so its lookup, count and write work on one
    // unchanging state.
    Use b(st_->begin);
    if (sqlite3_step(*b) != SQLITE_DONE) {
      if (error) *error = LastError();
      return AddOutcome::Failed;
    }
  }
  AddOutcome outcome = AddLocked(entry, error);
  bool changed = outcome == AddOutcome::Inserted || outcome == AddOutcome::Raised;
  if (changed) {
    Use c(st_->commit);
    if (sqlite3_step(*c) == SQLITE_DONE) {
      // Advanced only after the commit, so a failed add leaves no gap and the number is used by
      // the next one.
      ++next_reached_;
      return outcome;
    }
    if (error) *error = LastError();
    outcome = AddOutcome::Failed;
  }
  // Reached for Kept and BoardFull as well as Failed. Even with nothing to undo, the transaction
  // must end here, or the next BEGIN would fail.
  Use r(st_->rollback);
  sqlite3_step(*r);
  return outcome;
}

AddOutcome Store::AddLocked(const Entry& e, std::string* error) {
  // Empty means that the name is not on the board, which a stored score of 0 could not express.
  std::optional<std::int64_t> old;
  {
    Use f(st_->find);
    BindText(*f, 1, e.name);
    int rc = sqlite3_step(*f);
    if (rc == SQLITE_ROW) {
      old = sqlite3_column_int64(*f, 0);
    } else if (rc != SQLITE_DONE) {
      if (error) *error = LastError();
      return AddOutcome::Failed;
    }
  }
  if (old) {
    if (e.score <= *old) return AddOutcome::Kept;
    Use u(st_->raise);
    // A raise takes a new number, so the player ranks behind those who reached the same score
    // earlier.
    BindEntry(*u, e, next_reached_);
    if (sqlite3_step(*u) != SQLITE_DONE) {
      if (error) *error = LastError();
      return AddOutcome::Failed;
    }
    return AddOutcome::Raised;
  }
  if (capacity_ > 0) {
    std::int64_t count = CountLocked(error);
    if (count < 0) return AddOutcome::Failed;
    // Only a new name needs room; a raise has returned above and works on a full board.
    if (count >= capacity_) {
      std::string lowest_name;
      {
        Use l(st_->lowest);
        if (sqlite3_step(*l) != SQLITE_ROW) {
          if (error) *error = LastError();
          return AddOutcome::Failed;
        }
        // A newcomer with an equal score reached it later, so it would rank below.
        if (e.score <= sqlite3_column_int64(*l, 1)) return AddOutcome::BoardFull;
        // The name must be copied before the guard resets the statement and its column text
        // becomes invalid.
        lowest_name = ColumnText(*l, 0);
      }
      Use d(st_->remove);
      BindText(*d, 1, lowest_name);
      if (sqlite3_step(*d) != SQLITE_DONE) {
        if (error) *error = LastError();
        return AddOutcome::Failed;
      }
    }
  }
  // A failure here can follow a completed delete; Add's rollback restores the deleted row.
  return InsertLocked(e, error) ? AddOutcome::Inserted : AddOutcome::Failed;
}

bool Store::List(std::vector<Entry>* out, std::string* error) {
  std::lock_guard lock(mutex_);
  out->clear();
  if (!db_) {
    if (error) *error = "store not open";
    return false;
  }
  Use s(st_->list);
  int rc;
  while ((rc = sqlite3_step(*s)) == SQLITE_ROW) {
    Entry e;
    e.name = ColumnText(*s, 0);
    e.score = sqlite3_column_int(*s, 1);
    e.seconds = sqlite3_column_int(*s, 2);
    e.text = ColumnText(*s, 3);
    e.date = sqlite3_column_int64(*s, 4);
    out->push_back(std::move(e));
  }
  if (rc != SQLITE_DONE) {
    if (error) *error = LastError();
    // Rows read before the error are dropped, so a caller never gets a partial board.
    out->clear();
    return false;
  }
  return true;
}

// Returns the number stored, 0 if the board already had entries, or -1 on error. It is all or
// nothing: a repeated name breaks the primary key and undoes the rows before it.
int Store::InsertIfEmpty(const std::vector<Entry>& entries, std::string* error) {
  std::lock_guard lock(mutex_);
  if (!db_) {
    if (error) *error = "store not open";
    return -1;
  }
  if (!Exec("BEGIN IMMEDIATE;", error)) return -1;
  std::int64_t count = CountLocked(error);
  int inserted = 0;
  bool ok = count >= 0;
  if (ok && count == 0) {
    std::int64_t first_reached = next_reached_;
    for (const Entry& e : entries) {
      // Stops at capacity in input order without comparing scores, so the caller's order decides
      // who gets in.
      if (capacity_ > 0 && inserted >= capacity_) break;
      if (!InsertLocked(e, error)) {
        ok = false;
        break;
      }
      ++next_reached_;
      ++inserted;
    }
    if (ok) ok = Exec("COMMIT;", error);
    // Puts the counter back to match the table that the rollback below restores.
    if (!ok) next_reached_ = first_reached;
  }
  if (!ok || inserted == 0) Exec("ROLLBACK;", nullptr);
  return ok ? inserted : -1;
}

}  // namespace qh::lb
