/*
 * Keeps a pair of lookup maps in step with an SQLite file. Open creates the tables if needed and
 * loads them; Holder and IsVerified then answer from the maps without touching the file, while
 * Record commits both rows in one transaction before it changes the maps. One mutex guards the
 * handle and the maps. Until Open succeeds, Record returns false.
 */
#include "services/leaderboard/verified_records.h"

#include <sqlite3.h>

namespace qh::lb {

VerifiedRecords::~VerifiedRecords() {
  if (db_) sqlite3_close(db_);
}

bool VerifiedRecords::Open(const std::filesystem::path& file, std::string* error) {
  std::lock_guard lock(mutex_);
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
  holders_.clear();
  scores_.clear();
  auto fail = [&](const std::string& why) {
    if (error) *error = "verified records " + file.string() + ": " + why;
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
    return false;
  };
  // SQLite usually hands back a handle even when opening fails; it holds the message and still has
  // to be closed, which fail does.
  if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK)
    return fail(db_ ? sqlite3_errmsg(db_) : "cannot open");
  char* message = nullptr;
  const char* schema =
      "PRAGMA journal_mode=WAL;"
      "CREATE TABLE IF NOT EXISTS replay_digests(digest TEXT PRIMARY KEY NOT NULL, name TEXT NOT NULL);"
      "CREATE TABLE IF NOT EXISTS verified_scores(name TEXT PRIMARY KEY NOT NULL, score INTEGER NOT NULL);";
  if (sqlite3_exec(db_, schema, nullptr, nullptr, &message) != SQLITE_OK) {
    std::string why = message ? message : "schema";
    sqlite3_free(message);
    return fail(why);
  }
  auto load = [&](const char* sql, auto take) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) != SQLITE_OK) return false;
    while (sqlite3_step(s) == SQLITE_ROW) take(s);
    sqlite3_finalize(s);
    return true;
  };
  // A NULL column gives a null pointer, which std::string must not be built from. The text is
  // copied because it lasts only until the next step.
  auto text = [](sqlite3_stmt* s, int i) {
    const unsigned char* t = sqlite3_column_text(s, i);
    return std::string(t ? reinterpret_cast<const char*>(t) : "");
  };
  if (!load("SELECT digest, name FROM replay_digests;", [&](sqlite3_stmt* s) { holders_[text(s, 0)] = text(s, 1); }) ||
      !load("SELECT name, score FROM verified_scores;",
            [&](sqlite3_stmt* s) { scores_[text(s, 0)] = sqlite3_column_int(s, 1); }))
    return fail(sqlite3_errmsg(db_));
  return true;
}

std::optional<std::string> VerifiedRecords::Holder(const std::string& digest) {
  std::lock_guard lock(mutex_);
  auto it = holders_.find(digest);
  if (it == holders_.end()) return std::nullopt;
  return it->second;
}

// Only an exact match counts: with 900 recorded, an entry of 1000 is not verified, nor is an
// unknown name.
bool VerifiedRecords::IsVerified(const std::string& name, std::int32_t score) {
  std::lock_guard lock(mutex_);
  auto it = scores_.find(name);
  return it != scores_.end() && it->second == score;
}

bool VerifiedRecords::Record(const std::string& digest, const std::string& name, std::int32_t score,
                             std::string* error) {
  std::lock_guard lock(mutex_);
  if (!db_) {
    if (error) *error = "verified records not open";
    return false;
  }
  sqlite3_stmt* digests = nullptr;
  sqlite3_stmt* scores = nullptr;
  // IMMEDIATE takes the write lock at the start, so a competing writer shows up here and not
  // halfway. The chain stops at the first failure, leaving later statements null, which
  // sqlite3_finalize accepts.
  bool ok = sqlite3_exec(db_, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(db_, "INSERT OR IGNORE INTO replay_digests(digest, name) VALUES(?1, ?2);", -1, &digests,
                               nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO verified_scores(name, score) VALUES(?1, ?2);", -1, &scores,
                               nullptr) == SQLITE_OK;
  if (ok) {
    sqlite3_bind_text(digests, 1, digest.data(), static_cast<int>(digest.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(digests, 2, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(scores, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(scores, 2, score);
    ok = sqlite3_step(digests) == SQLITE_DONE && sqlite3_step(scores) == SQLITE_DONE &&
         sqlite3_exec(db_, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  // Read before the rollback below, which would replace the connection's last error.
  if (!ok && error) *error = sqlite3_errmsg(db_);
  sqlite3_finalize(digests);
  sqlite3_finalize(scores);
  if (!ok) {
    sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, nullptr);
    return false;
  }
  // emplace keeps an existing holder, as INSERT OR IGNORE does, and the assignment overwrites, as
  // INSERT OR REPLACE does, so the maps match the tables.
  holders_.emplace(digest, name);
  scores_[name] = score;
  return true;
}

}  // namespace qh::lb
