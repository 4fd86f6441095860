#include "engine/prefs/sqlite_store.h"

#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <system_error>

#include "engine/core/log.h"
#include "engine/text/utf8.h"

namespace qh::prefs {
namespace {

namespace fs = std::filesystem;

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

// What the table must be: a table, its columns key (the primary key) and value.
constexpr const char* kShapeQuery =
    "SELECT (SELECT type FROM sqlite_master WHERE name = 'prefs') || ': ' || "
    "(SELECT group_concat(name || CASE pk WHEN 0 THEN '' ELSE ' primary' END, ', ') FROM pragma_table_info('prefs'))";
constexpr const char* kShape = "table: key primary, value";

// The codes that mean "this file is not a usable database", as opposed to a busy lock
// or a full disk, where the file must be left alone.
bool IsDamage(int code) {
  code &= 0xFF;
  return code == SQLITE_NOTADB || code == SQLITE_CORRUPT || code == SQLITE_CANTOPEN;
}

bool Exec(sqlite3* db, const char* sql, std::string& why, int& code) {
  char* msg = nullptr;
  code = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
  if (code == SQLITE_OK) return true;
  why = msg ? msg : sqlite3_errstr(code);
  sqlite3_free(msg);
  return false;
}

// First column of the first row of a one-row query, e.g. a PRAGMA's answer.
bool QueryText(sqlite3* db, const char* sql, std::string& out, std::string& why, int& code) {
  sqlite3_stmt* stmt = nullptr;
  code = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (code == SQLITE_OK) {
    code = sqlite3_step(stmt);
    if (code == SQLITE_ROW) {
      const auto* text = sqlite3_column_text(stmt, 0);
      out = text ? reinterpret_cast<const char*>(text) : "";
      code = SQLITE_OK;
    } else if (code == SQLITE_DONE) {
      out.clear();
      code = SQLITE_OK;
    }
  }
  if (code != SQLITE_OK) why = sqlite3_errmsg(db);
  sqlite3_finalize(stmt);
  return code == SQLITE_OK;
}

void SetCloseKeepsFiles(sqlite3* db, bool keep) {
  int on = keep ? 1 : 0;
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, on, nullptr);
  sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &on);
}

// quick_check reports one problem per line; the log wants one line.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return text::Shortened(text, 200);
}

// A real holding a whole number in range is the integer it holds (someone wrote 5000.0);
// anything else that is not an integer or a text is kept as it is, as text.
Value ColumnValue(sqlite3_stmt* stmt, int column) {
  auto asText = [&] {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return std::string(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(stmt, column)));
  };
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER: {
      const sqlite3_int64 v = sqlite3_column_int64(stmt, column);
      if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max())
        return static_cast<std::int32_t>(v);
      return Foreign{asText()};
    }
    case SQLITE_FLOAT: {
      const double d = sqlite3_column_double(stmt, column);
      if (std::isfinite(d) && d == std::floor(d) && d >= std::numeric_limits<std::int32_t>::min() &&
          d <= std::numeric_limits<std::int32_t>::max())
        return static_cast<std::int32_t>(d);
      return Foreign{asText()};
    }
    case SQLITE_TEXT:
      return asText();
    default:
      return Foreign{asText()};
  }
}

// What a damaged file still gives: every row a scan in key order reaches before the
// damage, and every row a scan from the other end reaches before it. `lost` names the
// stretch in between, empty when both scans went through.
struct Salvage {
  ValueMap values;
  std::string lost;
};

Salvage SalvageRows(const fs::path& file) {
  Salvage out;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close_v2(db);
    out.lost = "every setting (the file cannot be opened)";
    return out;
  }
  // Reading only: the file goes aside as it is, its WAL with it.
  SetCloseKeepsFiles(db, true);
  sqlite3_busy_timeout(db, 0);
  auto scan = [&](const char* sql, std::string& reachedKey) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) return false;
    int code;
    while ((code = sqlite3_step(stmt)) == SQLITE_ROW) {
      const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      std::string key(k ? k : "", static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
      reachedKey = key;
      out.values.emplace(std::move(key), ColumnValue(stmt, 1));
    }
    sqlite3_finalize(stmt);
    return code == SQLITE_DONE;
  };
  std::string first, last;
  const bool whole = scan("SELECT key, value FROM prefs ORDER BY key ASC", first);
  if (!whole) {
    const bool back = scan("SELECT key, value FROM prefs ORDER BY key DESC", last);
    if (!back) {
      out.lost = "the settings after '" + first + "' and before '" + last + "'";
      if (first.empty() && last.empty()) out.lost = "every setting";
    }
  }
  sqlite3_close_v2(db);
  return out;
}

}  // namespace

fs::path MoveAside(const fs::path& file, std::string& why) {
  std::error_code ec;
  fs::path target;
  for (int n = 1;; ++n) {
    target = file;
    target += ".corrupt-" + std::to_string(n);
    if (!fs::exists(target, ec) && !fs::is_symlink(target, ec)) break;
    if (n > 10000) {
      why = "no free name to move it to";
      return {};
    }
  }
  fs::rename(file, target, ec);
  if (ec) {
    why = ec.message();
    return {};
  }
  // A leftover WAL belongs to the moved file: left in place it could be replayed into
  // the fresh store. Moved with the same suffix, the moved file can still be opened whole.
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    fs::path from = file;
    from += suffix;
    if (!fs::exists(from, ec)) continue;
    fs::path to = target;
    to += suffix;
    fs::rename(from, to, ec);
    if (ec) fs::remove(from, ec);
  }
  return target;
}

// A store in a place we may not write: read it as an unchanging file, without side files.
SqliteStore::Attempt SqliteStore::TryOpenToRead(const fs::path& file, ValueMap& values, std::string& why) {
  std::string uri = "file:";
  for (unsigned char c : file.string()) {
    if (c == '?' || c == '#' || c == '%' || c < 0x20) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      uri += hex;
    } else {
      uri += static_cast<char>(c);
    }
  }
  uri += "?immutable=1";
  sqlite3* db = nullptr;
  int code = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  Attempt result = Attempt::kReadOnly;
  std::string check;
  sqlite3_stmt* all = nullptr;
  if (code != SQLITE_OK || !QueryText(db, "PRAGMA quick_check", check, why, code)) {
    if (why.empty()) why = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    result = IsDamage(code) && (code & 0xFF) != SQLITE_CANTOPEN ? Attempt::kDamaged : Attempt::kFailed;
  } else if (check != "ok") {
    why = "integrity check: " + OneLine(check);
    result = Attempt::kDamaged;
  } else if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &all, nullptr) == SQLITE_OK) {
    while ((code = sqlite3_step(all)) == SQLITE_ROW) {
      const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(all, 0));
      values[std::string(k ? k : "", static_cast<size_t>(sqlite3_column_bytes(all, 0)))] = ColumnValue(all, 1);
    }
    if (code != SQLITE_DONE) {
      values.clear();
      why = sqlite3_errmsg(db);
      result = Attempt::kDamaged;
    }
  }
  sqlite3_finalize(all);
  sqlite3_close_v2(db);
  return result;
}

SqliteStore::Attempt SqliteStore::TryOpen(const fs::path& file, ValueMap& values, std::string& why, int waitMs) {
  int code = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  auto fail = [&](int c) {
    if (why.empty()) why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(c);
    Close();
    std::error_code ec;
    // CANTOPEN on a path that does not exist is a folder problem, not a damaged file; on a
    // file, it is a file or folder we may not write (no room for the side files).
    if ((c & 0xFF) == SQLITE_CANTOPEN && !fs::exists(file, ec)) return Attempt::kFailed;
    if ((c & 0xFF) == SQLITE_CANTOPEN && fs::is_regular_file(file, ec)) return Attempt::kCannotWrite;
    if ((c & 0xFF) == SQLITE_BUSY || (c & 0xFF) == SQLITE_LOCKED) return Attempt::kLocked;
    return IsDamage(c) ? Attempt::kDamaged : Attempt::kFailed;
  };
  if (code != SQLITE_OK) return fail(code);
  sqlite3_extended_result_codes(db_, 1);
  // Until the file has proven sound, closing must not checkpoint into it or delete its
  // WAL: both belong to whatever is moved aside.
  SetCloseKeepsFiles(db_, true);
  // Another process of the game holding a write lock is no damage: wait a little.
  sqlite3_busy_timeout(db_, waitMs);

  // SQLite quietly falls back to read-only for a file it may read but not write.
  const bool readOnly = sqlite3_db_readonly(db_, "main") == 1;
  std::string mode = "wal";
  if (!readOnly) {
    if (!QueryText(db_, "PRAGMA journal_mode=WAL", mode, why, code)) return fail(code);
    if (!Exec(db_, "PRAGMA synchronous=NORMAL", why, code)) return fail(code);
  }
  std::string check;
  if (!QueryText(db_, "PRAGMA quick_check", check, why, code)) return fail(code);
  if (check != "ok") {
    why = "integrity check: " + OneLine(check);
    return fail(SQLITE_CORRUPT);
  }
  if (!readOnly &&
      !Exec(db_, "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID",
            why, code)) {
    return fail(code);
  }
  // A table of another shape (written by something else) cannot take our writes: it is
  // set aside like a damaged file, keeping what rows it gives.
  std::string shape;
  if (!readOnly && !QueryText(db_, kShapeQuery, shape, why, code)) return fail(code);
  if (!readOnly && shape != kShape) {
    why = "the settings table has another shape (" + shape + ")";
    return fail(SQLITE_CORRUPT);
  }

  sqlite3_stmt* all = nullptr;
  code = sqlite3_prepare_v2(db_, "SELECT key, value FROM prefs", -1, &all, nullptr);
  if (code != SQLITE_OK) {
    // A read-only file that never got its table simply holds nothing.
    if (readOnly) return Attempt::kReadOnly;
    return fail(code);
  }
  while ((code = sqlite3_step(all)) == SQLITE_ROW) {
    const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(all, 0));
    std::string key(k ? k : "", static_cast<size_t>(sqlite3_column_bytes(all, 0)));
    values[std::move(key)] = ColumnValue(all, 1);
  }
  sqlite3_finalize(all);
  if (code != SQLITE_DONE) {
    values.clear();
    return fail(code);
  }
  if (readOnly) return Attempt::kReadOnly;

  const char* putSql = "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value";
  if ((code = sqlite3_prepare_v3(db_, putSql, -1, SQLITE_PREPARE_PERSISTENT, &put_, nullptr)) != SQLITE_OK ||
      (code = sqlite3_prepare_v3(db_, "DELETE FROM prefs WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT, &erase_,
                                 nullptr)) != SQLITE_OK ||
      (code = sqlite3_prepare_v3(db_, "DELETE FROM prefs", -1, SQLITE_PREPARE_PERSISTENT, &eraseAll_, nullptr)) !=
          SQLITE_OK) {
    values.clear();
    return fail(code);
  }
  SetCloseKeepsFiles(db_, false);
  // From here on a write never waits: a locked store keeps the change for later.
  sqlite3_busy_timeout(db_, 0);
  if (mode != "wal") Debug::LogWarning("PlayerPrefs: store " + Quote(file) + " runs in journal mode " + mode);
  return Attempt::kOk;
}

SqliteStore::OpenResult SqliteStore::Open(const fs::path& file, ValueMap& values, bool waitForLock) {
  Close();
  values.clear();
  file_ = file;
  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);

  std::string why;
  Attempt attempt = TryOpen(file, values, why, waitForLock ? 2000 : 0);
  if (attempt == Attempt::kOk) return OpenResult::kOpened;
  if (attempt == Attempt::kLocked) {
    if (waitForLock)
      Debug::LogError("PlayerPrefs: settings store " + Quote(file) +
                      " is locked by another program; settings are kept in memory until it is free, then stored");
    return OpenResult::kLocked;
  }
  if (attempt == Attempt::kCannotWrite) {
    values.clear();
    const std::string cannotWrite = "no side files can be made beside it";
    why.clear();
    attempt = TryOpenToRead(file, values, why);
    if (attempt == Attempt::kReadOnly) why = cannotWrite;
  }
  if (attempt == Attempt::kReadOnly) {
    Close();
    Debug::LogError("PlayerPrefs: settings store " + Quote(file) + " cannot be written" +
                    (why.empty() ? std::string() : " (" + why + ")") +
                    "; settings are read from it but changes are kept in memory only");
    return OpenResult::kReadOnly;
  }
  if (attempt == Attempt::kFailed) {
    Debug::LogError("PlayerPrefs: cannot open settings store " + Quote(file) + " (" + why +
                    "); settings are kept in memory only");
    return OpenResult::kFailed;
  }

  // Whatever rows can still be read go into the fresh store: one bad page must not cost
  // the player every setting.
  Salvage salvage = SalvageRows(file);
  std::string moveWhy;
  const fs::path moved = MoveAside(file, moveWhy);
  if (moved.empty()) {
    Debug::LogError("PlayerPrefs: settings store " + Quote(file) + " is damaged (" + why +
                    ") and cannot be moved aside (" + moveWhy + "); settings are kept in memory only");
    return OpenResult::kFailed;
  }
  Debug::LogError("PlayerPrefs: settings store " + Quote(file) + " is damaged (" + why + "); moved to " +
                  Quote(moved) + ", starting a fresh store");
  values.clear();
  std::string freshWhy;
  if (TryOpen(file, values, freshWhy, 2000) != Attempt::kOk) {
    Close();
    values.clear();
    Debug::LogError("PlayerPrefs: cannot create a fresh settings store " + Quote(file) + " (" + freshWhy +
                    "); settings are kept in memory only");
    return OpenResult::kFailed;
  }
  if (!salvage.values.empty()) {
    std::string why2;
    int code = 0;
    Exec(db_, "BEGIN", why2, code);
    std::size_t kept = 0;
    for (auto& [key, value] : salvage.values) {
      if (std::holds_alternative<Foreign>(value) || Put(key, value)) ++kept;
      values[key] = std::move(value);
    }
    Exec(db_, "COMMIT", why2, code);
    Debug::LogWarning("PlayerPrefs: " + std::to_string(kept) + " settings read back out of the damaged store" +
                      (salvage.lost.empty() ? std::string(", none lost") : "; lost: " + salvage.lost));
  } else if (!salvage.lost.empty()) {
    Debug::LogWarning("PlayerPrefs: nothing could be read back out of the damaged store; lost: " + salvage.lost);
  }
  return OpenResult::kReplacedDamaged;
}

void SqliteStore::Close() {
  if (db_ && (!unsaved_.empty() || unsavedEraseAll_)) {
    // The last chance for what a lock held back: wait a moment for it.
    sqlite3_busy_timeout(db_, 1000);
    const std::size_t kept = unsaved_.size() + (unsavedEraseAll_ ? 1 : 0);
    if (!Flush())
      Debug::LogError("PlayerPrefs: " + std::to_string(kept) + " changes never reached " + Quote(file_) +
                      "; they are lost at close");
  }
  unsaved_.clear();
  unsavedEraseAll_ = false;
  lastFailure_.clear();
  for (sqlite3_stmt** s : {&put_, &erase_, &eraseAll_}) {
    sqlite3_finalize(*s);
    *s = nullptr;
  }
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

int SqliteStore::WriteOne(std::string_view key, const std::optional<Value>& value) {
  sqlite3_stmt* stmt = value ? put_ : erase_;
  sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  if (value) {
    if (const auto* i = std::get_if<std::int32_t>(&*value)) {
      sqlite3_bind_int64(stmt, 2, *i);
    } else if (const auto* t = std::get_if<std::string>(&*value)) {
      sqlite3_bind_text(stmt, 2, t->data(), static_cast<int>(t->size()), SQLITE_STATIC);
    } else {
      sqlite3_clear_bindings(stmt);
      return SQLITE_DONE;  // a foreign value is only ever kept, never written back
    }
  }
  const int code = sqlite3_step(stmt);
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  return code;
}

void SqliteStore::WriteFailed(int code) {
  const int base = code & 0xFF;
  const std::string why = base == SQLITE_BUSY || base == SQLITE_LOCKED ? std::string("another program holds it locked")
                                                                       : std::string(sqlite3_errmsg(db_));
  // Said once, not at every grab, until a write goes through again.
  if (why == lastFailure_) return;
  lastFailure_ = why;
  Debug::LogError("PlayerPrefs: cannot write to " + Quote(file_) + " (" + why +
                  "); changes are kept in memory and written once it takes them");
}

bool SqliteStore::Flush() {
  if (unsaved_.empty() && !unsavedEraseAll_) return true;
  std::string why;
  int code = 0;
  if (!Exec(db_, "BEGIN IMMEDIATE", why, code)) {
    WriteFailed(code);
    return false;
  }
  bool ok = true;
  if (unsavedEraseAll_) {
    code = sqlite3_step(eraseAll_);
    sqlite3_reset(eraseAll_);
    ok = code == SQLITE_DONE;
  }
  for (auto it = unsaved_.begin(); ok && it != unsaved_.end(); ++it) ok = (code = WriteOne(it->first, it->second)) == SQLITE_DONE;
  if (ok) ok = Exec(db_, "COMMIT", why, code);
  if (!ok) {
    WriteFailed(code);
    std::string ignored;
    int rollback = 0;
    Exec(db_, "ROLLBACK", ignored, rollback);
    return false;
  }
  if (!lastFailure_.empty()) {
    Debug::Log("PlayerPrefs: " + Quote(file_) + " takes changes again; " + std::to_string(unsaved_.size()) +
               " kept ones written");
    lastFailure_.clear();
  }
  unsaved_.clear();
  unsavedEraseAll_ = false;
  return true;
}

bool SqliteStore::Change(std::string_view key, std::optional<Value> value) {
  if (!db_) return false;
  // Earlier changes first, so the file never holds an older value over a newer one.
  if (Flush()) {
    const int code = WriteOne(key, value);
    if (code == SQLITE_DONE) return true;
    WriteFailed(code);
  }
  unsaved_.insert_or_assign(std::string(key), std::move(value));
  return false;
}

void SqliteStore::RetryUnsaved() {
  if (!db_ || (unsaved_.empty() && !unsavedEraseAll_)) return;
  const auto now = std::chrono::steady_clock::now();
  if (now < nextRetry_) return;
  nextRetry_ = now + std::chrono::milliseconds(250);
  Flush();
}

bool SqliteStore::Put(std::string_view key, const Value& value) { return Change(key, value); }

bool SqliteStore::Commit(const std::vector<Step>& steps, const ValueMap& after) {
  if (!db_) return false;
  // Kept changes and these go in together (Flush is one transaction), so a refusal or a
  // crash part way leaves the file as it was.
  for (const Step& step : steps) {
    auto it = after.find(step.key);
    unsaved_.insert_or_assign(step.key, it == after.end() ? std::optional<Value>() : std::optional<Value>(it->second));
  }
  return Flush();
}

bool SqliteStore::Erase(std::string_view key) { return Change(key, std::nullopt); }

bool SqliteStore::EraseAll() {
  if (!db_) return false;
  unsaved_.clear();
  unsavedEraseAll_ = true;
  return Flush();
}

}  // namespace qh::prefs
