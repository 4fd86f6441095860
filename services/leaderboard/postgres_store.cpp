#include "services/leaderboard/postgres_store.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <nlohmann/json.hpp>
#include <pqxx/pqxx>
#include <set>
#include <sstream>

#include "services/leaderboard/pg_link.h"
#include "services/leaderboard/postgres_schema.h"

namespace qh::lb {

namespace {

constexpr const char* kChannel = "quickhands_leaderboard";
// The payload that asks every service to read the whole board again.
constexpr const char* kReadAll = "reload";

constexpr const char* kColumns = "name, score, seconds, text, date, reached";

// Moderation waits for the adds in flight and holds off new ones until it commits: an
// add whose check of the bans came before a ban cannot commit after it.
constexpr const char* kHoldAdds = "LOCK TABLE entries IN SHARE ROW EXCLUSIVE MODE";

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

// The all-time board, then the week boards.
void ReadBoard(pqxx::transaction_base& t, std::vector<RankedEntry>* out) {
  out->clear();
  for (const pqxx::row& row : t.exec(std::string("SELECT ") + kColumns + " FROM entries ORDER BY score DESC, reached ASC"))
    out->push_back(ReadRow(row));
  for (const pqxx::row& row : t.exec(std::string("SELECT ") + kColumns +
                                     ", week FROM week_entries ORDER BY week, score DESC, reached ASC"))
    out->push_back(ReadRow(row));
}

// One add as one statement: inserts, raises or keeps the name (the higher score wins,
// row by row, whoever writes beside us) and draws its place in the order of reaching.
// Answers "banned", or "new" or "raised" with the entry's reached and the notice that
// tells the other services of it; nothing when the name kept a higher score.
constexpr const char* kPrepareAdd =
    "PREPARE qh_add(text, integer, integer, text, bigint) AS"
    " WITH up AS (INSERT INTO entries(name, score, seconds, text, date, reached)"
    " SELECT v.*, nextval('entries_reached_seq') FROM (VALUES ($1, $2, $3, $4, $5)) AS v(name, score, seconds, text, date)"
    " WHERE NOT EXISTS (SELECT 1 FROM bans WHERE bans.name = v.name)"
    " ON CONFLICT (name) DO UPDATE SET score = EXCLUDED.score, seconds = EXCLUDED.seconds,"
    " text = EXCLUDED.text, date = EXCLUDED.date, reached = EXCLUDED.reached"
    " WHERE entries.score < EXCLUDED.score"
    " RETURNING xmax = 0 AS fresh, reached,"
    " json_build_array(name, score, seconds, text, date, reached, pg_current_xact_id()::text)::text AS notice)"
    " SELECT 'banned', 0, NULL FROM bans WHERE name = $1"
    " UNION ALL SELECT CASE WHEN fresh THEN 'new' ELSE 'raised' END, reached, notice FROM up";

// The same add on the board of its week (the last argument), whatever the name's all-time
// best: answers its reached and its notice (with the week), or nothing when the week
// holds a score as high already or the name is banned.
constexpr const char* kPrepareWeekAdd =
    "PREPARE qh_week_add(text, integer, integer, text, bigint, bigint) AS"
    " INSERT INTO week_entries(week, name, score, seconds, text, date, reached)"
    " SELECT $6, v.*, nextval('entries_reached_seq') FROM (VALUES ($1, $2, $3, $4, $5)) AS v(name, score, seconds, text, date)"
    " WHERE NOT EXISTS (SELECT 1 FROM bans WHERE bans.name = v.name)"
    " ON CONFLICT (week, name) DO UPDATE SET score = EXCLUDED.score, seconds = EXCLUDED.seconds,"
    " text = EXCLUDED.text, date = EXCLUDED.date, reached = EXCLUDED.reached"
    " WHERE week_entries.score < EXCLUDED.score"
    " RETURNING reached, json_build_array(name, score, seconds, text, date, reached, pg_current_xact_id()::text, week)::text";

std::string AddStatement(pqxx::transaction_base& t, const char* statement, const Entry& e, const std::string& more = "") {
  return std::string("EXECUTE ") + statement + "(" + t.quote(e.name) + ", " + std::to_string(e.score) + ", " +
         std::to_string(e.seconds) + ", " + t.quote(e.text) + ", " + std::to_string(e.date) + more + ")";
}

// Drops what ranks below the capacity-th entry. The bound is compared with each row as
// it is deleted, so a row raised meanwhile by another service is kept.
std::string TrimStatement(int capacity) {
  return "DELETE FROM entries e USING (SELECT score, reached FROM entries ORDER BY score DESC, reached ASC OFFSET " +
         std::to_string(capacity - 1) +
         " LIMIT 1) AS bound WHERE e.score < bound.score OR (e.score = bound.score AND e.reached > bound.reached)"
         " RETURNING e.name";
}

// The same for one week's board.
std::string WeekTrimStatement(int capacity, std::int64_t week) {
  const std::string w = std::to_string(week);
  return "DELETE FROM week_entries e USING (SELECT score, reached FROM week_entries WHERE week = " + w +
         " ORDER BY score DESC, reached ASC OFFSET " + std::to_string(capacity - 1) +
         " LIMIT 1) AS bound WHERE e.week = " + w +
         " AND (e.score < bound.score OR (e.score = bound.score AND e.reached > bound.reached))";
}

class Receiver : public pqxx::notification_receiver {
 public:
  Receiver(pqxx::connection& c, std::function<void(const std::string&, int)> take)
      : pqxx::notification_receiver(c, kChannel), take_(std::move(take)) {}
  void operator()(const std::string& payload, int backend_pid) override { take_(payload, backend_pid); }

 private:
  std::function<void(const std::string&, int)> take_;
};

// An entry from another service's notice, with the transaction that wrote it; false
// for anything else on the channel.
bool ParseNotice(const std::string& payload, RankedEntry* out, std::uint64_t* xid) {
  auto doc = nlohmann::json::parse(payload, nullptr, false);
  // A week board's notice has its week last.
  if (!doc.is_array() || doc.size() < 7 || doc.size() > 8 || !doc[0].is_string() || !doc[3].is_string() ||
      !doc[6].is_string())
    return false;
  for (int i : {1, 2, 4, 5})
    if (!doc[i].is_number_integer()) return false;
  if (doc.size() == 8 && !doc[7].is_number_integer()) return false;
  const std::string x = doc[6].get<std::string>();
  auto [end, ec] = std::from_chars(x.data(), x.data() + x.size(), *xid);
  if (ec != std::errc() || end != x.data() + x.size()) return false;
  out->entry.name = doc[0].get<std::string>();
  out->entry.score = doc[1].get<std::int32_t>();
  out->entry.seconds = doc[2].get<std::int32_t>();
  out->entry.text = doc[3].get<std::string>();
  out->entry.date = doc[4].get<std::int64_t>();
  out->reached = doc[5].get<std::int64_t>();
  out->week = doc.size() == 8 ? doc[7].get<std::int64_t>() : 0;
  return true;
}

// A snapshot as pg_current_snapshot() writes it, "xmin:xmax:xip,...": which
// transactions' writes a read made under it saw.
class Snapshot {
 public:
  bool Parse(const std::string& text) {
    std::istringstream in(text);
    char colon1 = 0, colon2 = 0;
    if (!(in >> xmin_ >> colon1 >> xmax_ >> colon2) || colon1 != ':' || colon2 != ':') return false;
    in_progress_.clear();
    for (std::uint64_t x; in >> x;) {
      in_progress_.insert(x);
      in.ignore(1, ',');
    }
    return true;
  }
  bool Saw(std::uint64_t xid) const {
    return xid < xmin_ || (xid < xmax_ && in_progress_.count(xid) == 0);
  }

 private:
  std::uint64_t xmin_ = 0, xmax_ = 0;
  std::set<std::uint64_t> in_progress_;
};

}  // namespace

// The watcher's own connection, apart from the writer's, taking the other services'
// notices as they come.
struct PostgresStore::Listener {
  std::unique_ptr<pqxx::connection> conn;
  std::unique_ptr<Receiver> receiver;  // declared after conn: goes first
  // Taken from notices since the last call, with their transactions.
  std::vector<std::pair<RankedEntry, std::uint64_t>> entries;
  bool read_all = true;  // a new link first reads what it missed
  std::chrono::steady_clock::time_point read_all_at;
  // Notices come after their commits, not in their order: one of a write that the last
  // whole board already held may come after it, and must not undo a moderation.
  Snapshot read_all_saw;
};

PostgresStore::PostgresStore() = default;

PostgresStore::~PostgresStore() = default;

bool PostgresStore::WaitForChanges(int timeout_ms, std::vector<RankedEntry>* entries, bool* whole,
                                   std::string* error) {
  entries->clear();
  *whole = false;
  try {
    if (!listener_) {
      auto l = std::make_unique<Listener>();
      l->conn = listener_reconnect_.Open(address_, error);
      if (!l->conn) return false;
      Listener* raw = l.get();
      l->receiver = std::make_unique<Receiver>(*l->conn, [this, raw](const std::string& payload, int pid) {
        if (pid == writer_pid_.load(std::memory_order_relaxed)) return;  // ours, in the board already
        RankedEntry r;
        std::uint64_t xid = 0;
        if (ParseNotice(payload, &r, &xid)) {
          if (!raw->read_all_saw.Saw(xid)) raw->entries.emplace_back(std::move(r), xid);
        } else {  // a moderation, or anything else: only the whole board tells
          raw->read_all = true;
          raw->entries.clear();
        }
      });
      listener_ = std::move(l);
    }
    Listener& l = *listener_;
    if (l.conn->get_notifs() == 0 && !l.read_all && l.entries.empty())
      l.conn->await_notification(timeout_ms / 1000, (timeout_ms % 1000) * 1000L);
    // Notices are not lost while the link holds; this is for changes made beside the
    // service (SQL by hand).
    if (std::chrono::steady_clock::now() - l.read_all_at > std::chrono::seconds(10)) l.read_all = true;
    if (l.read_all) {
      l.entries.clear();
      *whole = true;
    } else {
      for (auto& [r, xid] : l.entries) entries->push_back(std::move(r));
      l.entries.clear();
    }
    return true;
  } catch (const std::exception& e) {
    listener_.reset();
    entries->clear();
    if (error) *error = e.what();
    return false;
  }
}

bool PostgresStore::ListWatched(std::vector<RankedEntry>* out, std::string* error) {
  try {
    if (!listener_) throw std::runtime_error("not listening");
    Listener& l = *listener_;
    l.conn->get_notifs();
    l.entries.clear();  // what came before the read is in it
    pqxx::transaction<pqxx::repeatable_read, pqxx::read_only> t(*l.conn);
    if (!l.read_all_saw.Parse(t.exec("SELECT pg_current_snapshot()::text")[0][0].as<std::string>()))
      throw std::runtime_error("cannot read the snapshot");
    ReadBoard(t, out);
    t.commit();
    std::erase_if(l.entries, [&](const auto& e) { return l.read_all_saw.Saw(e.second); });
    l.read_all = false;
    l.read_all_at = std::chrono::steady_clock::now();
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
  add_prepared_ = false;
  writer_pid_ = conn_->backendpid();
  return true;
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
  if (!Connect(error)) return false;
  if (!PreparePostgresSchema(*conn_, ddl, versions, error)) {
    conn_.reset();
    return false;
  }
  if (capacity_ == 0) return true;
  try {
    pqxx::work w(*conn_);
    trimmed_at_open_ = static_cast<int>(w.exec(TrimStatement(capacity_)).size());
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
  std::vector<std::string> notices;
  std::set<std::int64_t> weeks;  // whose boards took a row
  int inserted = 0;
  try {
    pqxx::nontransaction n(*conn_);
    if (!add_prepared_) {
      n.exec(kPrepareAdd);
      n.exec(kPrepareWeekAdd);
      add_prepared_ = true;
    }
    // The whole transaction goes out in one round trip. Its notices go out after it
    // (see Publish): a NOTIFY in it would hold PostgreSQL's one lock for notices across
    // the durable commit, and so line up every commit of every service.
    pqxx::pipeline p(n);
    p.retain(2 * static_cast<int>(adds.size()) + 8);  // all held until the first result is asked for
    p.insert("BEGIN");
    std::vector<pqxx::pipeline::query_id> ids, week_ids;
    ids.reserve(adds.size());
    week_ids.reserve(adds.size());
    for (const Entry& e : adds) {
      ids.push_back(p.insert(AddStatement(n, "qh_add", e)));
      week_ids.push_back(p.insert(AddStatement(n, "qh_week_add", e, ", " + std::to_string(WeekOf(e.date)))));
    }
    const pqxx::pipeline::query_id commit = p.insert("COMMIT");
    for (std::size_t i = 0; i < adds.size(); ++i) {
      pqxx::result r = p.retrieve(ids[i]);
      AddResult result;
      if (pqxx::result week = p.retrieve(week_ids[i]); !week.empty()) {
        result.week_reached = week[0][0].as<std::int64_t>();
        notices.push_back(week[0][1].as<std::string>());
        weeks.insert(WeekOf(adds[i].date));
        ++inserted;  // or raised: trimmed a little early then
      }
      if (r.empty()) {
        result.outcome = AddOutcome::Kept;
      } else if (r[0][0].as<std::string>() == "banned") {
        result.outcome = AddOutcome::Banned;
      } else {
        result.outcome = r[0][0].as<std::string>() == "new" ? AddOutcome::Inserted : AddOutcome::Raised;
        result.reached = r[0][1].as<std::int64_t>();
        inserted += result.outcome == AddOutcome::Inserted;
        notices.push_back(r[0][2].as<std::string>());
      }
      results->push_back(result);
    }
    p.retrieve(commit);
  } catch (const std::exception& e) {
    results->clear();
    if (error) *error = e.what();
    conn_.reset();  // opened afresh on the next call: cheap, and errors are rare
    return false;
  }
  for (std::string& notice : notices) unpublished_.push_back(std::move(notice));
  inserted_untrimmed_ += inserted;
  week_trims_due_.insert(weeks.begin(), weeks.end());
  if (!weeks.empty()) latest_week_ = std::max(latest_week_, *weeks.rbegin());
  return true;
}

void PostgresStore::Publish() {
  std::lock_guard lock(mutex_);
  // The board in memory keeps the capacity itself; the table is trimmed once a tenth of
  // it has come in, since each trim reads past the entries trimmed before (dead rows
  // until vacuumed) and should not be paid for each batch.
  const bool trim = capacity_ > 0 && inserted_untrimmed_ >= std::max(1, capacity_ / 10);
  if (unpublished_.empty() && !trim) return;
  if (!Connect(nullptr)) return;  // kept for the next time
  try {
    // Nobody waits for this commit: lost in a crash, the notices are made up for by
    // the other services' next reading of the whole board, the trim by the next trim.
    pqxx::work w(*conn_);
    w.exec("SET LOCAL synchronous_commit = off");
    if (trim) {
      w.exec(TrimStatement(capacity_));
      for (std::int64_t week : week_trims_due_) w.exec(WeekTrimStatement(capacity_, week));
      // Only this week's board and the last one are ever read.
      w.exec("DELETE FROM week_entries WHERE week < " + std::to_string(latest_week_ - 1));
    }
    if (!unpublished_.empty()) {
      std::string sql = std::string("SELECT pg_notify('") + kChannel + "', notice) FROM unnest(ARRAY[";
      for (std::size_t i = 0; i < unpublished_.size(); ++i) sql.append(i ? ", " : "").append(w.quote(unpublished_[i]));
      w.exec(sql + "]::text[]) AS notice");
    }
    w.commit();
    unpublished_.clear();
    if (trim) {
      inserted_untrimmed_ = 0;
      week_trims_due_.clear();
    }
  } catch (const std::exception&) {
    conn_.reset();
    // Tried again after the next batch; past a point the others' next whole reading
    // catches up anyway.
    if (unpublished_.size() > 100000) unpublished_.clear();
  }
}

bool PostgresStore::List(std::vector<RankedEntry>* out, std::string* error) {
  std::lock_guard lock(mutex_);
  out->clear();
  if (!Connect(error)) return false;
  try {
    pqxx::nontransaction n(*conn_);
    ReadBoard(n, out);
    return true;
  } catch (const std::exception& e) {
    out->clear();
    if (error) *error = e.what();
    conn_.reset();  // opened afresh on the next call: cheap, and errors are rare
    return false;
  }
}

int PostgresStore::InsertIfEmpty(const std::vector<Entry>& entries, std::string* error) {
  std::lock_guard lock(mutex_);
  if (!Connect(error)) return -1;
  try {
    pqxx::work w(*conn_);
    w.exec(kHoldAdds);
    if (w.exec("SELECT COUNT(*) FROM entries")[0][0].as<std::int64_t>() > 0) return 0;
    int inserted = 0;
    for (const Entry& e : entries) {
      if (capacity_ > 0 && inserted >= capacity_) break;
      w.exec_params("INSERT INTO entries(" + std::string(kColumns) +
                        ") VALUES($1, $2, $3, $4, $5, nextval('entries_reached_seq'))",
                    e.name, e.score, e.seconds, e.text, e.date);
      ++inserted;
    }
    if (inserted > 0) {
      w.exec(std::string("NOTIFY ") + kChannel + ", '" + kReadAll + "'");
      w.commit();
    }
    return inserted;
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    conn_.reset();  // opened afresh on the next call: cheap, and errors are rare
    return -1;
  }
}

bool PostgresStore::Moderate(Moderation what, const std::string& name, std::int32_t score, bool* found,
                             std::string* error) {
  std::lock_guard lock(mutex_);
  *found = false;
  if (!Connect(error)) return false;
  try {
    pqxx::work w(*conn_);
    w.exec(kHoldAdds);
    bool board_changed = false;
    switch (what) {
      case Moderation::Delete:
        board_changed = *found = w.exec_params("DELETE FROM entries WHERE name = $1", name).affected_rows() > 0;
        if (w.exec_params("DELETE FROM week_entries WHERE name = $1", name).affected_rows() > 0)
          board_changed = *found = true;
        break;
      case Moderation::SetScore:
        board_changed = *found =
            w.exec_params("UPDATE entries SET score = $2 WHERE name = $1", name, score).affected_rows() > 0;
        break;
      case Moderation::Ban:
        *found = w.exec_params("INSERT INTO bans(name) VALUES($1) ON CONFLICT DO NOTHING", name).affected_rows() > 0;
        board_changed = w.exec_params("DELETE FROM entries WHERE name = $1", name).affected_rows() > 0;
        board_changed |= w.exec_params("DELETE FROM week_entries WHERE name = $1", name).affected_rows() > 0;
        break;
      case Moderation::Unban:
        *found = w.exec_params("DELETE FROM bans WHERE name = $1", name).affected_rows() > 0;
        break;
    }
    if (board_changed) w.exec(std::string("NOTIFY ") + kChannel + ", '" + kReadAll + "'");
    w.commit();
    return true;
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    conn_.reset();
    return false;
  }
}

bool PostgresStore::ListBans(std::vector<std::string>* out, std::string* error) {
  std::lock_guard lock(mutex_);
  out->clear();
  if (!Connect(error)) return false;
  try {
    pqxx::nontransaction n(*conn_);
    for (const pqxx::row& row : n.exec("SELECT name FROM bans ORDER BY name")) out->push_back(row[0].as<std::string>());
    return true;
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    conn_.reset();
    return false;
  }
}

}  // namespace qh::lb
