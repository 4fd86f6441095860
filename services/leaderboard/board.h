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

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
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
#include "services/leaderboard/rank_index.h"
#include "services/leaderboard/store.h"

namespace qh::lb {

// Called once, on the writer thread (off it when the board is closed or a commit hangs:
// Unavailable);
// error is set for AddOutcome::Failed.
using AddDone = std::function<void(AddOutcome outcome, const std::string& error)>;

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
  // change. metrics (may be null) gets the commits and the store's state.
  bool Open(std::unique_ptr<Store> store, int capacity, LogFn log, Metrics* metrics, std::string* error);
  // Commits what is queued, answers it, and closes the store.
  void Close();

  void AddAsync(Entry entry, AddDone done);
  // Waits for the commit.
  AddOutcome Add(const Entry& entry, std::string* error);
  int InsertIfEmpty(const std::vector<Entry>& entries, std::string* error);
  // The fetch reply for the board as it is now; null when the board is closed. wants_gzip:
  // the client takes gzip, so later versions are compressed before anyone asks.
  std::shared_ptr<const CachedReply> Reply(bool wants_gzip, std::string* error);
  bool List(std::vector<Entry>* out, std::string* error);
  int trimmed_at_open() const { return trimmed_at_open_; }
  bool store_up() const { return store_up_.load(std::memory_order_relaxed); }
  std::size_t entries();
  long store_connect_attempts() const { return connect_attempts_.load(std::memory_order_relaxed); }
  std::size_t queued();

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
    std::string json;  // rendered by the caller, so the writer does not
    AddDone done;
    std::chrono::steady_clock::time_point deadline;  // to wait for a failing store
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
  // Returns the new reply when one was rendered, to be compressed once the adds are answered.
  std::shared_ptr<const CachedReply> ChangedLocked();
  std::shared_ptr<const CachedReply> RenderLocked();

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
  RankIndex index_;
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
  std::shared_ptr<const CachedReply> cache_;
  std::atomic<bool> fetched_{false};  // since the last change
  std::atomic<bool> gzip_fetched_{false};
  std::atomic<bool> open_{false};
  bool verifying_ = false;
  std::function<bool(const Entry&)> is_verified_;
};

}  // namespace qh::lb
