#pragma once
// What the board keeps: its entries and the order they were reached. Two stores sit
// behind this interface: an embedded SQLite file (one service) and PostgreSQL (many
// services sharing one board).

#include <cstdint>
#include <string>
#include <vector>

namespace qh::lb {

struct Entry {
  std::string name;
  std::int32_t score = 0;
  std::int32_t seconds = 0;
  std::string text;
  std::int64_t date = 0;  // Unix time at which this score was reached
  // The score came with a replay the game reproduced. Not kept by the stores: the service's
  // verified records say it (verified_records.h).
  bool verified = false;
};

// An entry with its place in the order of reaching: equal scores rank by it, oldest first.
struct RankedEntry {
  Entry entry;
  std::int64_t reached = 0;
};

enum class AddOutcome {
  Inserted,   // a new name on the board
  Raised,     // the name was there with a lower score; now it has this one
  Kept,       // the name was there with an equal or higher score; nothing changed
  BoardFull,  // the board is at capacity and this score would not make it
  Failed,     // storage error; nothing changed
  Unavailable,  // the store failed and did not come back within the wait; nothing changed
};

struct AddResult {
  AddOutcome outcome = AddOutcome::Failed;
  std::int64_t reached = 0;  // for Inserted and Raised
  std::string pushed_out;    // the name a full board dropped to take this one, if any
};

class Store {
 public:
  virtual ~Store() = default;

  // Applies the adds in order, all in one durable commit: when it returns true each
  // result is stored. False with *error when nothing of the batch was kept.
  virtual bool AddBatch(const std::vector<Entry>& adds, std::vector<AddResult>* results, std::string* error) = 0;
  // Highest score first; equal scores in the order they were reached.
  virtual bool List(std::vector<RankedEntry>* out, std::string* error) = 0;
  // Inserts all of them in one transaction, but only when the board is empty.
  // Returns how many went in, or -1 on a storage error.
  virtual int InsertIfEmpty(const std::vector<Entry>& entries, std::string* error) = 0;
  // Entries dropped at open because the board was over capacity.
  virtual int trimmed_at_open() const = 0;

  // For a store other services write too: blocks up to timeout_ms for word of their
  // writes, then returns every entry reached after `after` (in order of reaching).
  // Stores nobody else writes return false at once.
  virtual bool WaitForChanges(std::int64_t after, int timeout_ms, std::vector<RankedEntry>* out, std::string* error) {
    (void)after, (void)timeout_ms, (void)out, (void)error;
    return false;
  }
  virtual bool shared() const { return false; }
  // Whether a write would be taken now, without changing anything; false with *error.
  virtual bool CheckWritable(std::string* error) = 0;
  // Connections to a database server tried so far (none for an embedded store).
  virtual long connect_attempts() const { return 0; }
};

}  // namespace qh::lb
