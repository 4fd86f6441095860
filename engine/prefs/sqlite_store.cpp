#include "engine/prefs/sqlite_store.h"

#include <sqlite3.h>

#include <cmath>
#include <limits>
#include <system_error>

#include "engine/core/log.h"

namespace qh::prefs {
namespace {

namespace fs = std::filesystem;

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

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
  if (text.size() > 200) text = text.substr(0, 200) + "...";
  return text;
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

SqliteStore::Attempt SqliteStore::TryOpen(const fs::path& file, ValueMap& values, std::string& why) {
  int code = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  auto fail = [&](int c) {
    if (why.empty()) why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(c);
    Close();
    std::error_code ec;
    // CANTOPEN on a path that does not exist is a folder problem, not a damaged file.
    if ((c & 0xFF) == SQLITE_CANTOPEN && !fs::exists(file, ec)) return Attempt::kFailed;
    return IsDamage(c) ? Attempt::kDamaged : Attempt::kFailed;
  };
  if (code != SQLITE_OK) return fail(code);
  sqlite3_extended_result_codes(db_, 1);
  // Until the file has proven sound, closing must not checkpoint into it or delete its
  // WAL: both belong to whatever is moved aside.
  SetCloseKeepsFiles(db_, true);
  // Another process of the game holding a write lock is no damage: wait a little.
  sqlite3_busy_timeout(db_, 2000);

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
  if (mode != "wal") Debug::LogWarning("PlayerPrefs: store " + Quote(file) + " runs in journal mode " + mode);
  return Attempt::kOk;
}

SqliteStore::OpenResult SqliteStore::Open(const fs::path& file, ValueMap& values) {
  Close();
  values.clear();
  file_ = file;
  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);

  std::string why;
  Attempt attempt = TryOpen(file, values, why);
  if (attempt == Attempt::kOk) return OpenResult::kOpened;
  if (attempt == Attempt::kReadOnly) {
    Close();
    Debug::LogError("PlayerPrefs: settings store " + Quote(file) +
                    " cannot be written; settings are read from it but changes are kept in memory only");
    return OpenResult::kReadOnly;
  }
  if (attempt == Attempt::kFailed) {
    Debug::LogError("PlayerPrefs: cannot open settings store " + Quote(file) + " (" + why +
                    "); settings are kept in memory only");
    return OpenResult::kFailed;
  }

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
  if (TryOpen(file, values, freshWhy) != Attempt::kOk) {
    Close();
    values.clear();
    Debug::LogError("PlayerPrefs: cannot create a fresh settings store " + Quote(file) + " (" + freshWhy +
                    "); settings are kept in memory only");
    return OpenResult::kFailed;
  }
  return OpenResult::kReplacedDamaged;
}

void SqliteStore::Close() {
  for (sqlite3_stmt** s : {&put_, &erase_, &eraseAll_}) {
    sqlite3_finalize(*s);
    *s = nullptr;
  }
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

bool SqliteStore::Run(sqlite3_stmt* stmt, std::string_view what, std::string_view key) {
  const int code = sqlite3_step(stmt);
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  if (code == SQLITE_DONE) return true;
  Debug::LogError("PlayerPrefs: could not " + std::string(what) + (key.empty() ? "" : " '" + std::string(key) + "'") +
                  " in " + Quote(file_) + ": " + sqlite3_errmsg(db_) + "; the change is kept in memory only");
  return false;
}

bool SqliteStore::Put(std::string_view key, const Value& value) {
  if (!db_) return false;
  sqlite3_bind_text(put_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  if (const auto* i = std::get_if<std::int32_t>(&value)) {
    sqlite3_bind_int64(put_, 2, *i);
  } else if (const auto* s = std::get_if<std::string>(&value)) {
    sqlite3_bind_text(put_, 2, s->data(), static_cast<int>(s->size()), SQLITE_STATIC);
  } else {
    return false;  // a foreign value is only ever kept, never written back
  }
  return Run(put_, "save", key);
}

bool SqliteStore::Erase(std::string_view key) {
  if (!db_) return false;
  sqlite3_bind_text(erase_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  return Run(erase_, "delete", key);
}

bool SqliteStore::EraseAll() {
  if (!db_) return false;
  return Run(eraseAll_, "delete all settings", {});
}

}  // namespace qh::prefs
