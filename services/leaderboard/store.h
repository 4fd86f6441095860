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
};

// Weeks run from Monday 00:00 UTC to the next; each has a number, 1 for the week
// holding the Unix epoch and one more for each week after it.
inline constexpr std::int64_t kWeekSeconds = 7 * 24 * 3600;
inline std::int64_t WeekOf(std::int64_t unix_time) {
  // The epoch fell on a Thursday: three days after the Monday its week began.
  const std::int64_t since_monday = unix_time + 3 * 24 * 3600;
  return (since_monday >= 0 ? since_monday / kWeekSeconds : (since_monday - kWeekSeconds + 1) / kWeekSeconds) + 1;
}

// An entry with its place in the order of reaching: equal scores rank by it, oldest first.
struct RankedEntry {
  Entry entry;
  std::int64_t reached = 0;
  std::int64_t week = 0;  // 0: the all-time board; else the week board it is on
};

enum class AddOutcome {
  Inserted,   // a new name on the board
  Raised,     // the name was there with a lower score; now it has this one
  Kept,       // the name was there with an equal or higher score; nothing changed
  BoardFull,  // the board is at capacity and this score would not make it
  Failed,     // storage error; nothing changed
  Unavailable,  // the store failed and did not come back within the wait; nothing changed
};

// Every add also goes to the board of the week its date falls in, where the name keeps
// its best score of that week, whatever its all-time best.
struct AddResult {
  AddOutcome outcome = AddOutcome::Failed;
  std::int64_t reached = 0;  // when either board took it
  std::string pushed_out;    // the name a full board dropped to take this one, if any
  bool week_taken = false;   // the week's board took it (a new name there or a higher score)
  std::string week_pushed_out;  // the same for the week's board
};

class Store {
 public:
  virtual ~Store() = default;

  // Applies the adds in order, all in one durable commit: when it returns true each
  // result is stored. False with *error when nothing of the batch was kept.
  virtual bool AddBatch(const std::vector<Entry>& adds, std::vector<AddResult>* results, std::string* error) = 0;
  // Highest score first; equal scores in the order they were reached.
  virtual bool List(std::vector<RankedEntry>* out, std::string* error) = 0;
  // The rows of the week boards from `from_week` on, in no particular order.
  virtual bool ListWeeks(std::int64_t from_week, std::vector<RankedEntry>* out, std::string* error) = 0;
  // Inserts all of them in one transaction, but only when the board is empty.
  // Returns how many went in, or -1 on a storage error.
  virtual int InsertIfEmpty(const std::vector<Entry>& entries, std::string* error) = 0;
  // Entries dropped at open because the board was over capacity.
  virtual int trimmed_at_open() const = 0;

  // For a store other services write too: blocks up to timeout_ms for word of their
  // writes, then returns every entry reached after `after` (in order of reaching), of
  // the all-time board and of the week boards.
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
