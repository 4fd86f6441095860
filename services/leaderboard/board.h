#pragma once
// The store plus the board in memory and its rendered fetch reply.
//
// Adds go through one writer thread that commits whatever has queued up while the
// previous commit ran in one transaction, so many clients' adds share one durable
// commit. The writer then puts each commit into the board in memory and calls its adds'
// completions; so each completion comes after its commit and after the board in memory
// shows it, and a fetch that starts after an "OK" includes that add. While a commit
// hangs, an expirer refuses the adds queued behind it once their wait is over.
// Fetches far outnumber adds (every game polls), so a fetch is usually a pointer
// copy; after a change the writer joins the entries' rendered pieces before it
// answers the adds (or, when nobody has fetched since the last change, the next fetch
// does), and compresses them after (when clients asked for gzip).
// A watcher thread takes in what others write to the store: other services' adds, and
// moderations, after which it reads the whole board again.
// While the store fails, or a commit hangs, an add waits for it up to kStoreWait and is
// then answered Unavailable (unless it is in the commit that hangs); the writer looks at an idle store once a second, so store_up() tells
// whether a write would be taken now.
//
// Beside the all-time board it keeps the week boards of this week and the last (each
// add goes to the board of the week its date falls in), and every board by country;
// each of these views has its cached reply, dropped when an add changes that view.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "services/leaderboard/cached_reply.h"
#include "services/leaderboard/log.h"
#include "services/leaderboard/metrics.h"
#include "services/leaderboard/protocol.h"
#include "services/leaderboard/span_board.h"
#include "services/leaderboard/store.h"

namespace qh::lb {

// Called once, on the writer thread (off it when the board is closed or a commit hangs:
// Unavailable); error is set for AddOutcome::Failed. week_taken: the week's board took
// the add (so a full all-time board's refusal is not the whole story).
using AddDone = std::function<void(AddOutcome outcome, bool week_taken, const std::string& error)>;
// Unix time now; the week boards turn by it.
using Clock = std::function<std::int64_t()>;

class Board {
 public:
  Board() = default;
  ~Board();
  Board(const Board&) = delete;
  Board& operator=(const Board&) = delete;

  static constexpr std::chrono::milliseconds kStoreWait{2000};

  using LogFn = std::function<void(LogLevel level, std::string_view line)>;
  // Takes an open store; capacity as the store's (0: no limit). log gets the lines of
  // trouble that no request answers for (the store failing and coming back), once per
  // change. metrics (may be null) gets the commits and the store's state. clock: empty
  // for the system's.
  bool Open(std::unique_ptr<Store> store, int capacity, LogFn log, Metrics* metrics, Clock clock, std::string* error);
  // Commits what is queued, answers it, and closes the store.
  void Close();

  void AddAsync(Entry entry, AddDone done);
  // Waits for the commit.
  AddOutcome Add(const Entry& entry, std::string* error);
  int InsertIfEmpty(const std::vector<Entry>& entries, std::string* error);
  // The fetch reply for a view of the board as it is now; null when the board is closed.
  // wants_gzip: the client takes gzip, so later versions of the view are compressed
  // before anyone asks.
  std::shared_ptr<const CachedReply> Reply(const BoardView& view, bool wants_gzip, std::string* error);
  // The reply for a name's place on a board; nullopt with *error empty when the name is
  // not on it, with *error set when the board is closed.
  std::optional<std::string> Rank(const BoardView& view, const std::string& name, std::string* error);
  std::int64_t Now() const;
  bool List(std::vector<Entry>* out, std::string* error);
  int trimmed_at_open() const { return trimmed_at_open_; }
  bool store_up() const { return store_up_.load(std::memory_order_relaxed); }
  std::size_t entries();
  long store_connect_attempts() const { return connect_attempts_.load(std::memory_order_relaxed); }
  std::size_t queued();
  // Adds the writer has taken: in the commit under way, being answered, or being told to
  // other services.
  std::size_t committing() const { return committing_.load(std::memory_order_relaxed); }

  // Verified adds. Before Open: the service takes them (the reply says so), and which
  // stored entries are verified (the stores do not keep it).
  void SetVerifying(bool on, std::function<bool(const Entry&)> isVerified) {
    verifying_ = on;
    is_verified_ = std::move(isVerified);
  }
  // What an add under this name would meet: its entry, and whether the board is full
  // with its lowest entry.
  struct Standing {
    std::optional<Entry> entry;
    std::optional<Entry> lowest;
    bool full = false;
  };
  Standing StandingOf(const std::string& name);
  // The entry of this name, if it holds this score, is shown as verified from now on.
  void MarkVerified(const std::string& name, std::int32_t score);

 private:
  struct Pending {
    Entry entry;
    std::shared_ptr<const std::string> json;  // rendered by the caller, so the writer does not
    AddDone done;
    std::chrono::steady_clock::time_point deadline;  // to wait for a failing store
  };
  // A view's cache: the week (0 for all time) and the country (kWhole: every one).
  static constexpr std::int64_t kWhole = INT64_MIN;
  using ViewKey = std::pair<std::int64_t, std::int64_t>;
  struct Cached {
    std::shared_ptr<const CachedReply> reply;
    bool fetched = false;       // since it was rendered
    bool gzip_fetched = false;  // the same, by a client taking gzip
  };
  struct Committed {
    std::uint64_t number = 0;  // of this board's commits, counted from 1
    std::vector<Pending> batch;
    std::vector<Entry> adds;
    std::vector<AddResult> results;
    std::vector<std::string> errors;
  };
  void WriterLoop();
  void ExpiryLoop();
  void WatcherLoop();
  void Commit(Committed& c, std::vector<Pending>* retry);
  void StoreState(bool up, const std::string& why);
  void ExpireQueued();
  void Finish(Committed& c);
  // Reads the whole board from the store (through `list`) and puts it in place of
  // the one in memory, while no commit runs.
  bool Reload(bool (Store::*list)(std::vector<RankedEntry>*, std::string*), std::string* error);
  void DropCacheLocked();
  // Drops (or, when fetched since, renders afresh) the replies of the views touched_.
  // Returns the new replies to compress once the adds are answered.
  std::vector<std::shared_ptr<const CachedReply>> ChangedLocked();
  std::shared_ptr<const CachedReply> RenderLocked(const ViewKey& key) const;
  // Takes one row of either board in, noting the views it touches.
  bool PutLocked(const RankedEntry& ranked, std::shared_ptr<const std::string> json);
  SpanBoard& WeekLocked(std::int64_t week);
  ViewKey KeyOf(const BoardView& view) const;
  const RankIndex* IndexLocked(const ViewKey& key) const;

  std::unique_ptr<Store> store_;
  int capacity_ = 0;
  int trimmed_at_open_ = 0;
  LogFn log_;
  Metrics* metrics_ = nullptr;
  std::atomic<bool> store_up_{true};
  std::atomic<long> connect_attempts_{0};  // the store's count, taken by the writer
  std::mutex state_mutex_;  // store_up_'s changes and store_down_since_
  std::chrono::steady_clock::time_point store_down_since_;

  std::mutex queue_mutex_;
  std::condition_variable queue_cv_;
  std::vector<Pending> queue_;
  std::atomic<std::size_t> committing_{0};
  bool stopping_ = false;
  std::atomic<bool> watching_{false};
  std::thread writer_;
  std::mutex expiry_mutex_;
  std::condition_variable expiry_cv_;
  bool expiring_ = false;
  std::thread expirer_;
  std::thread watcher_;

  // Held while changing the index and while rendering, so a render that read the
  // board before a change can never be left cached after that change.
  std::mutex index_mutex_;
  SpanBoard all_time_;
  std::map<std::int64_t, SpanBoard> weeks_;  // the latest two
  std::vector<ViewKey> touched_;
  Clock clock_;
  // Held by the writer across each commit and by a reload across reading the store
  // and replacing the board in memory: so a reload holds every commit done before it
  // and none after, and the writer need not put those in again (which could bring
  // back an entry that a moderation removed after its commit).
  std::mutex commit_mutex_;
  std::uint64_t commits_done_ = 0;      // under commit_mutex_
  std::uint64_t commits_in_index_ = 0;  // under index_mutex_
  // A plain mutex, held only to copy the pointer: libstdc++ 12's
  // atomic<shared_ptr>::load unlocks with relaxed order, which is a data race. Only the
  // cache and the connections sending a version hold it, so a superseded one is freed
  // as soon as its last write is done.
  std::mutex cache_mutex_;
  std::map<ViewKey, Cached> cache_;
  std::shared_ptr<const CachedReply> empty_country_;  // under index_mutex_
  std::atomic<bool> open_{false};
  bool verifying_ = false;
  std::function<bool(const Entry&)> is_verified_;
};

}  // namespace qh::lb
