#pragma once
// The settings file: one SQLite table of key -> value, the value's SQLite type telling an
// integer from a text. WAL with synchronous=NORMAL, each change its own transaction, so a
// write that has returned survives the process being killed.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/prefs/prefs_change.h"

struct sqlite3;
struct sqlite3_stmt;

namespace qh::prefs {

class SqliteStore {
 public:
  enum class OpenResult {
    kOpened,
    kReplacedDamaged,  // the old file was moved aside; a fresh store is open
    kReadOnly,         // values loaded, but nothing can be written: store closed again
    kLocked,           // another program holds it locked: nothing open, the file untouched
    kFailed,           // nothing open; the file, if any, is left as it was
  };

  SqliteStore() = default;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;
  ~SqliteStore() { Close(); }

  // Fills `values` with what the file holds. Waits a moment for another program's lock
  // unless told not to (trying again). Every outcome but kOpened logs a line, but for a
  // lock not waited for.
  OpenResult Open(const std::filesystem::path& file, ValueMap& values, bool waitForLock = true);
  void Close();
  bool IsOpen() const { return db_ != nullptr; }

  // Each commits at once and never waits for a lock. A change the file does not take (held
  // locked by another program, side files that cannot be written) is kept and written,
  // in order, before the next change, by RetryUnsaved or at Close; the first failure of a
  // kind is logged, the rest are not. False when the change is only kept.
  bool Put(std::string_view key, const Value& value);
  // The keys `steps` touch, as `after` holds them, in one transaction: all or none.
  bool Commit(const std::vector<Step>& steps, const ValueMap& after);
  bool Erase(std::string_view key);
  bool EraseAll();
  // Cheap when nothing is kept; otherwise tries again at most every 250 ms.
  void RetryUnsaved();
  // False while changes are only kept, not written.
  bool saving() const { return unsaved_.empty() && !unsavedEraseAll_; }
  // Nothing else changes the values of an open store.
  std::uint64_t outsideChanges() const { return 0; }

 private:
  enum class Attempt { kOk, kDamaged, kReadOnly, kCannotWrite, kLocked, kFailed };
  Attempt TryOpen(const std::filesystem::path& file, ValueMap& values, std::string& why, int waitMs);
  static Attempt TryOpenToRead(const std::filesystem::path& file, ValueMap& values, std::string& why);
  int WriteOne(std::string_view key, const std::optional<Value>& value);
  bool Change(std::string_view key, std::optional<Value> value);
  bool Flush();
  void WriteFailed(int code);

  std::map<std::string, std::optional<Value>, std::less<>> unsaved_;  // latest change per key
  bool unsavedEraseAll_ = false;
  std::string lastFailure_;
  std::chrono::steady_clock::time_point nextRetry_{};

  sqlite3* db_ = nullptr;
  sqlite3_stmt* put_ = nullptr;
  sqlite3_stmt* erase_ = nullptr;
  sqlite3_stmt* eraseAll_ = nullptr;
  std::filesystem::path file_;
};

// Renames `file` (and its -wal/-shm/-journal companions) to the first free
// "<file>.corrupt-N". Returns the new name, or empty with `why` set.
std::filesystem::path MoveAside(const std::filesystem::path& file, std::string& why);

}  // namespace qh::prefs
