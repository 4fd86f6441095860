#include "services/leaderboard/postgres_store.h"

#include <algorithm>
#include <pqxx/pqxx>
#include <thread>

#include "services/leaderboard/pg_link.h"
#include "services/leaderboard/postgres_schema.h"

namespace qh::lb {

namespace {

constexpr const char* kChannel = "quickhands_leaderboard";
// Taken by every writer for the length of its transaction: commits of all services
// follow one another, so the order of reaching is the order of committing.
constexpr const char* kLock = "SELECT pg_advisory_xact_lock(7165512019)";

constexpr const char* kColumns = "name, score, seconds, text, date, reached";

// Rows of both boards, the all-time one as week 0.
constexpr const char* kSince =
    "SELECT name, score, seconds, text, date, reached, 0::BIGINT FROM entries WHERE reached > $1"
    " UNION ALL SELECT name, score, seconds, text, date, reached, week FROM week_entries WHERE reached > $1"
    " ORDER BY 6";

RankedEntry ReadRow(const pqxx::row& row) {
  RankedEntry r;
  r.entry.name = row[0].as<std::string>();
  r.entry.score = row[1].as<std::int32_t>();
  r.entry.seconds = row[2].as<std::int32_t>();
  r.entry.text = row[3].as<std::string>();
  r.entry.date = row[4].as<std::int64_t>();
  r.reached = row[5].as<std::int64_t>();
  if (row.size() > 6) r.week = row[6].as<std::int64_t>();
  return r;
}

void Prepare(pqxx::connection& c) {
  c.prepare("find", "SELECT score FROM entries WHERE name = $1");
  c.prepare("raise", "UPDATE entries SET score = $2, seconds = $3, text = $4, date = $5, reached = $6 WHERE name = $1");
  c.prepare("insert", "INSERT INTO entries(name, score, seconds, text, date, reached) VALUES($1, $2, $3, $4, $5, $6)");
  c.prepare("lowest", "SELECT name, score FROM entries ORDER BY score ASC, reached DESC LIMIT 1");
  c.prepare("remove", "DELETE FROM entries WHERE name = $1");
  // Takes the add on its week's board when the name is new there or the score higher.
  c.prepare("week_put",
            "INSERT INTO week_entries(week, name, score, seconds, text, date, reached)"
            " VALUES($7, $1, $2, $3, $4, $5, $6) ON CONFLICT (week, name) DO UPDATE SET score = EXCLUDED.score,"
            " seconds = EXCLUDED.seconds, text = EXCLUDED.text, date = EXCLUDED.date, reached = EXCLUDED.reached"
            " WHERE week_entries.score < EXCLUDED.score RETURNING 1");
  c.prepare("week_find", "SELECT score FROM week_entries WHERE week = $1 AND name = $2");
  c.prepare("week_count", "SELECT COUNT(*) FROM week_entries WHERE week = $1");
  c.prepare("week_lowest",
            "SELECT name, score FROM week_entries WHERE week = $1 ORDER BY score ASC, reached DESC LIMIT 1");
  c.prepare("week_remove", "DELETE FROM week_entries WHERE week = $1 AND name = $2");
  c.prepare("week_prune", "DELETE FROM week_entries WHERE week < $1");
}

std::int64_t NextReached(pqxx::work& w) {
  return w.exec("SELECT GREATEST((SELECT COALESCE(MAX(reached), 0) FROM entries),"
                " (SELECT COALESCE(MAX(reached), 0) FROM week_entries)) + 1")[0][0]
      .as<std::int64_t>();
}

// Only this week's board and the last one are ever read.
void PruneWeeks(pqxx::work& w, const std::vector<Entry>& adds) {
  std::int64_t latest = 0;
  for (const Entry& e : adds) latest = std::max(latest, WeekOf(e.date));
  w.exec_prepared("week_prune", latest - 1);
}

// The add on its week's board, where a full board takes a newcomer only above its lowest.
void WeekAdd(pqxx::work& w, const Entry& e, std::int64_t reached, int capacity, AddResult* r) {
  const std::int64_t week = WeekOf(e.date);
  if (capacity > 0 && w.exec_prepared("week_find", week, e.name).empty() &&
      w.exec_prepared1("week_count", week)[0].as<std::int64_t>() >= capacity) {
    pqxx::row lowest = w.exec_prepared1("week_lowest", week);
    if (e.score <= lowest[1].as<std::int32_t>()) return;
    r->week_pushed_out = lowest[0].as<std::string>();
    w.exec_prepared("week_remove", week, r->week_pushed_out);
  }
  r->week_taken = !w.exec_prepared("week_put", e.name, e.score, e.seconds, e.text, e.date, reached, week).empty();
}

std::int64_t Count(pqxx::work& w) { return w.exec("SELECT COUNT(*) FROM entries")[0][0].as<std::int64_t>(); }

}  // namespace

namespace {

class Receiver : public pqxx::notification_receiver {
 public:
  Receiver(pqxx::connection& c, bool* woken) : pqxx::notification_receiver(c, kChannel), woken_(woken) {}
  void operator()(const std::string&, int) override { *woken_ = true; }

 private:
  bool* woken_;
};

}  // namespace

// The watcher's own connection, apart from the writer's, waiting on NOTIFY.
struct PostgresStore::Listener {
  std::unique_ptr<pqxx::connection> conn;
  std::unique_ptr<Receiver> receiver;  // declared after conn: goes first
  bool woken = true;                   // a new link first catches up on what it missed
  std::chrono::steady_clock::time_point last_look;
};

PostgresStore::PostgresStore() = default;

PostgresStore::~PostgresStore() = default;

bool PostgresStore::WaitForChanges(std::int64_t after, int timeout_ms, std::vector<RankedEntry>* out,
                                   std::string* error) {
  out->clear();
  try {
    if (!listener_) {
      auto l = std::make_unique<Listener>();
      l->conn = listener_reconnect_.Open(address_, error);
      if (!l->conn) return false;
      l->conn->prepare("since", kSince);
      l->receiver = std::make_unique<Receiver>(*l->conn, &l->woken);
      listener_ = std::move(l);
    }
    Listener& l = *listener_;
    if (!l.woken) l.conn->await_notification(timeout_ms / 1000, (timeout_ms % 1000) * 1000L);
    // A lost NOTIFY must not leave the board stale for long: look anyway every second.
    auto now = std::chrono::steady_clock::now();
    if (!l.woken && now - l.last_look < std::chrono::seconds(1)) return true;
    l.woken = false;
    l.last_look = now;
    pqxx::nontransaction n(*l.conn);
    for (const pqxx::row& row : n.exec_prepared("since", after)) out->push_back(ReadRow(row));
    return true;
  } catch (const std::exception& e) {
    listener_.reset();
    out->clear();
    if (error) *error = e.what();
    return false;
  }
}

bool PostgresStore::Connect(std::string* error) {
  if (conn_ && conn_->is_open()) return true;
  conn_ = writer_reconnect_.Open(address_, error);
  if (!conn_) return false;
  try {
    Prepare(*conn_);
    return true;
  } catch (const std::exception& e) {
    conn_.reset();
    if (error) *error = std::string("cannot reach PostgreSQL: ") + e.what();
    return false;
  }
}

bool PostgresStore::CheckWritable(std::string* error) {
  std::lock_guard lock(mutex_);
  if (!Connect(error)) return false;
  try {
    // Refused on a read-only server or transaction, or without the right to write;
    // touches no row and is rolled back.
    pqxx::work w(*conn_);
    w.exec("UPDATE entries SET score = score WHERE false");
    w.abort();
    return true;
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    if (!conn_->is_open()) conn_.reset();
    return false;
  }
}

bool PostgresStore::Open(const std::string& address, int capacity, SchemaDdl ddl, SchemaVersions* versions,
                         std::string* error) {
  address_ = address;
  capacity_ = capacity > 0 ? capacity : 0;
  std::lock_guard lock(mutex_);
  conn_ = writer_reconnect_.Open(address_, error);
  if (!conn_) return false;
  if (!PreparePostgresSchema(*conn_, ddl, versions, error)) {
    conn_.reset();
    return false;
  }
  try {
    Prepare(*conn_);
    pqxx::work w(*conn_);
    w.exec(kLock);
    if (capacity_ > 0) {
      pqxx::result r = w.exec_params(
          "DELETE FROM entries WHERE name IN (SELECT name FROM entries ORDER BY score DESC, reached ASC OFFSET $1)",
          capacity_);
      trimmed_at_open_ = static_cast<int>(r.affected_rows());
    }
    w.commit();
    return true;
  } catch (const std::exception& e) {
    if (error) *error = std::string("cannot set up the board in PostgreSQL: ") + e.what();
    conn_.reset();
    return false;
  }
}

bool PostgresStore::AddBatch(const std::vector<Entry>& adds, std::vector<AddResult>* results, std::string* error) {
  std::lock_guard lock(mutex_);
  results->clear();
  if (!Connect(error)) return false;
  try {
    pqxx::work w(*conn_);
    w.exec(kLock);
    std::int64_t next = NextReached(w);
    PruneWeeks(w, adds);
    if (capacity_ == 0) {
      AddUnlimited(w, adds, next, results);
      w.commit();
      return true;
    }
    std::int64_t count = Count(w);
    bool changed = false;
    for (const Entry& e : adds) {
      AddResult r;
      pqxx::result old = w.exec_prepared("find", e.name);
      if (!old.empty()) {
        if (e.score <= old[0][0].as<std::int32_t>()) {
          r.outcome = AddOutcome::Kept;
        } else {
          w.exec_prepared("raise", e.name, e.score, e.seconds, e.text, e.date, next);
          r.outcome = AddOutcome::Raised;
        }
      } else if (capacity_ > 0 && count >= capacity_) {
        pqxx::row lowest = w.exec_prepared1("lowest");
        // A newcomer with an equal score reached it later, so it would rank below.
        if (e.score <= lowest[1].as<std::int32_t>()) {
          r.outcome = AddOutcome::BoardFull;
        } else {
          r.pushed_out = lowest[0].as<std::string>();
          w.exec_prepared("remove", r.pushed_out);
          w.exec_prepared("insert", e.name, e.score, e.seconds, e.text, e.date, next);
          r.outcome = AddOutcome::Inserted;
        }
      } else {
        w.exec_prepared("insert", e.name, e.score, e.seconds, e.text, e.date, next);
        r.outcome = AddOutcome::Inserted;
        ++count;
      }
      WeekAdd(w, e, next, capacity_, &r);
      if (r.outcome == AddOutcome::Inserted || r.outcome == AddOutcome::Raised || r.week_taken) {
        r.reached = next++;
        changed = true;
      }
      results->push_back(std::move(r));
    }
    if (changed) {
      w.exec(std::string("NOTIFY ") + kChannel);
      w.commit();
    }
    return true;
  } catch (const std::exception& e) {
    results->clear();
    if (error) *error = e.what();
    conn_.reset();  // opened afresh on the next call: cheap, and errors are rare
    return false;
  }
}

void PostgresStore::AddUnlimited(pqxx::work& w, const std::vector<Entry>& adds, std::int64_t next,
                                 std::vector<AddResult>* results) {
  // Without a capacity an add is one statement that inserts, raises or keeps; the
  // batch's statements go out together instead of one round trip each.
  pqxx::pipeline p(w);
  std::vector<pqxx::pipeline::query_id> ids, week_ids;
  ids.reserve(adds.size());
  week_ids.reserve(adds.size());
  for (std::size_t i = 0; i < adds.size(); ++i) {
    const Entry& e = adds[i];
    ids.push_back(p.insert(
        "INSERT INTO entries(name, score, seconds, text, date, reached) VALUES(" + w.quote(e.name) + ", " +
        std::to_string(e.score) + ", " + std::to_string(e.seconds) + ", " + w.quote(e.text) + ", " +
        std::to_string(e.date) + ", " + std::to_string(next + static_cast<std::int64_t>(i)) +
        ") ON CONFLICT (name) DO UPDATE SET score = EXCLUDED.score, seconds = EXCLUDED.seconds,"
        " text = EXCLUDED.text, date = EXCLUDED.date, reached = EXCLUDED.reached"
        " WHERE entries.score < EXCLUDED.score RETURNING (xmax = 0)"));
    week_ids.push_back(p.insert(
        "INSERT INTO week_entries(week, name, score, seconds, text, date, reached) VALUES(" +
        std::to_string(WeekOf(e.date)) + ", " + w.quote(e.name) + ", " + std::to_string(e.score) + ", " +
        std::to_string(e.seconds) + ", " + w.quote(e.text) + ", " + std::to_string(e.date) + ", " +
        std::to_string(next + static_cast<std::int64_t>(i)) +
        ") ON CONFLICT (week, name) DO UPDATE SET score = EXCLUDED.score, seconds = EXCLUDED.seconds,"
        " text = EXCLUDED.text, date = EXCLUDED.date, reached = EXCLUDED.reached"
        " WHERE week_entries.score < EXCLUDED.score RETURNING 1"));
  }
  bool changed = false;
  for (std::size_t i = 0; i < adds.size(); ++i) {
    pqxx::result r = p.retrieve(ids[i]);
    AddResult result;
    result.outcome = r.empty() ? AddOutcome::Kept : r[0][0].as<bool>() ? AddOutcome::Inserted : AddOutcome::Raised;
    result.week_taken = !p.retrieve(week_ids[i]).empty();
    if (!r.empty() || result.week_taken) {
      result.reached = next + static_cast<std::int64_t>(i);
      changed = true;
    }
    results->push_back(std::move(result));
  }
  p.complete();
  if (changed) w.exec(std::string("NOTIFY ") + kChannel);
}

bool PostgresStore::List(std::vector<RankedEntry>* out, std::string* error) {
  std::lock_guard lock(mutex_);
  out->clear();
  if (!Connect(error)) return false;
  try {
    pqxx::nontransaction n(*conn_);
    for (const pqxx::row& row : n.exec(std::string("SELECT ") + kColumns +
                                       " FROM entries ORDER BY score DESC, reached ASC"))
      out->push_back(ReadRow(row));
    return true;
  } catch (const std::exception& e) {
    out->clear();
    if (error) *error = e.what();
    conn_.reset();  // opened afresh on the next call: cheap, and errors are rare
    return false;
  }
}

bool PostgresStore::ListWeeks(std::int64_t from_week, std::vector<RankedEntry>* out, std::string* error) {
  std::lock_guard lock(mutex_);
  out->clear();
  if (!Connect(error)) return false;
  try {
    pqxx::nontransaction n(*conn_);
    for (const pqxx::row& row : n.exec_params(std::string("SELECT ") + kColumns +
                                                  ", week FROM week_entries WHERE week >= $1",
                                              from_week))
      out->push_back(ReadRow(row));
    return true;
  } catch (const std::exception& e) {
    out->clear();
    if (error) *error = e.what();
    conn_.reset();
    return false;
  }
}

int PostgresStore::InsertIfEmpty(const std::vector<Entry>& entries, std::string* error) {
  std::lock_guard lock(mutex_);
  if (!Connect(error)) return -1;
  try {
    pqxx::work w(*conn_);
    w.exec(kLock);
    if (Count(w) > 0) return 0;
    std::int64_t next = NextReached(w);
    int inserted = 0;
    for (const Entry& e : entries) {
      if (capacity_ > 0 && inserted >= capacity_) break;
      w.exec_prepared("insert", e.name, e.score, e.seconds, e.text, e.date, next++);
      ++inserted;
    }
    if (inserted > 0) {
      w.exec(std::string("NOTIFY ") + kChannel);
      w.commit();
    }
    return inserted;
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    conn_.reset();  // opened afresh on the next call: cheap, and errors are rare
    return -1;
  }
}

}  // namespace qh::lb
