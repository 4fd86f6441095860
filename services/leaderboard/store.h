#pragma once
// The board on disk: one SQLite file in the data folder, written in WAL mode.
// Thread-safe: every call takes the store's lock, so writes are serialised.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace qh::lb {

struct Entry {
  std::string name;
  std::int32_t score = 0;
  std::int32_t seconds = 0;
  std::string text;
  std::int64_t date = 0;  // Unix time at which this score was reached
};

enum class AddOutcome {
  Inserted,   // a new name on the board
  Raised,     // the name was there with a lower score; now it has this one
  Kept,       // the name was there with an equal or higher score; nothing changed
  BoardFull,  // the board is at capacity and this score would not make it
  Failed,     // storage error; nothing changed
};

class Store {
 public:
  static constexpr const char* kFileName = "leaderboard.sqlite3";
  static constexpr const char* kLockName = "leaderboard.lock";

  Store() = default;
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // capacity 0 means unlimited. A board holding more than the capacity is cut to it.
  bool Open(const std::filesystem::path& data_dir, int capacity, std::string* error);
  void Close();

  AddOutcome Add(const Entry& entry, std::string* error);
  // Highest score first; equal scores in the order they were reached.
  bool List(std::vector<Entry>* out, std::string* error);
  // Inserts all of them in one transaction, but only when the board is empty.
  // Returns how many went in, or -1 on a storage error.
  int InsertIfEmpty(const std::vector<Entry>& entries, std::string* error);
  // Entries dropped at Open because the board was over capacity.
  int trimmed_at_open() const { return trimmed_at_open_; }

 private:
  struct Statements;
  void CloseLocked();
  AddOutcome AddLocked(const Entry& entry, std::string* error);
  bool InsertLocked(const Entry& entry, std::string* error);
  bool Exec(const char* sql, std::string* error);
  bool Prepare(std::string* error);
  bool TrimToCapacity(std::string* error);
  std::int64_t CountLocked(std::string* error);
  std::string LastError() const;

  std::mutex mutex_;
  sqlite3* db_ = nullptr;
  Statements* st_ = nullptr;
  int lock_fd_ = -1;
  int capacity_ = 0;
  std::int64_t next_reached_ = 1;
  int trimmed_at_open_ = 0;
};

}  // namespace qh::lb
