#pragma once
// What the board keeps: its entries, the order they were reached, and the names it
// refuses. Two stores sit behind this interface: an embedded SQLite file (one service)
// and PostgreSQL (many services sharing one board). Either may also be changed by the
// moderation command while services run.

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
  bool operator==(const Entry&) const = default;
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
  bool operator==(const RankedEntry&) const = default;
};

enum class AddOutcome {
  Inserted,   // a new name on the board
  Raised,     // the name was there with a lower score; now it has this one
  Kept,       // the name was there with an equal or higher score; nothing changed
  BoardFull,  // the board is at capacity and this score would not make it
  Banned,     // a moderator banned the name; nothing changed
  Failed,     // storage error; nothing changed
  Unavailable,  // the store failed and did not come back within the wait; nothing changed
};

// Every add also goes to the board of the week its date falls in, where the name keeps
// its best score of that week, whatever its all-time best.
struct AddResult {
  AddOutcome outcome = AddOutcome::Failed;
  std::int64_t reached = 0;       // for Inserted and Raised
  std::int64_t week_reached = 0;  // when the week's board took it (a new name there or a higher score)
};

enum class Moderation {
  Delete,    // removes the name's entry
  SetScore,  // gives the name's entry another score, keeping its place among equals
  Ban,       // refuses the name's adds from now on and removes its entry
  Unban,
};

class Store {
 public:
  virtual ~Store() = default;

  // Applies the adds in order, all in one durable commit: when it returns true each
  // result is stored. False with *error when nothing of the batch was kept.
  virtual bool AddBatch(const std::vector<Entry>& adds, std::vector<AddResult>* results, std::string* error) = 0;
  // After each batch, once its adds are handed on to be answered: tells others of its
  // writes and tidies up (a store shared by services).
  virtual void Publish() {}
  // The all-time board, highest score first, equal scores in the order they were
  // reached; then the rows of the week boards it keeps, by week, each week in the same
  // order. Read at one moment.
  virtual bool List(std::vector<RankedEntry>* out, std::string* error) = 0;
  // Inserts all of them in one transaction, but only when the board is empty.
  // Returns how many went in, or -1 on a storage error.
  virtual int InsertIfEmpty(const std::vector<Entry>& entries, std::string* error) = 0;
  // Entries dropped at open because the board was over capacity.
  virtual int trimmed_at_open() const = 0;

  // One moderation, committed at once and taken in by every service on the board.
  // Delete and Ban take the name off the week boards too.
  // *found is false (and nothing changed) when the name has no entry, or for Unban
  // no ban; Ban finds nothing to do only when the name is banned already.
  virtual bool Moderate(Moderation what, const std::string& name, std::int32_t score, bool* found,
                        std::string* error) = 0;
  virtual bool ListBans(std::vector<std::string>* out, std::string* error) = 0;

  // Waits up to timeout_ms for writes not made through this store object (other
  // services, the moderation command) and puts their entries in *entries (of the
  // all-time board and of the week boards; a name's higher score is its later state).
  // Sets *whole instead when that would not tell all (after a
  // moderation, a link opened again, and now and then): then ListWatched reads the
  // whole board in step with them. Both are for one watcher thread.
  virtual bool WaitForChanges(int timeout_ms, std::vector<RankedEntry>* entries, bool* whole, std::string* error) = 0;
  virtual bool ListWatched(std::vector<RankedEntry>* out, std::string* error) { return List(out, error); }
  // Ends a wait early, for closing.
  virtual void StopWaiting() {}
  // Whether a write would be taken now, without changing anything; false with *error.
  virtual bool CheckWritable(std::string* error) = 0;
  // Connections to a database server tried so far (none for an embedded store).
  virtual long connect_attempts() const { return 0; }
};

}  // namespace qh::lb
