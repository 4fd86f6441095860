#pragma once
// The store plus the board in memory and its rendered fetch reply.
//
// Adds go through one writer thread that commits whatever has queued up while the
// previous commit ran in one transaction, so many clients' adds share one durable
// commit. A finisher thread then puts each commit into the board in memory and calls
// its adds' completions, while the writer goes on with the next commit; so each
// completion comes after its commit and after the board in memory shows it, and a
// fetch that starts after an "OK" includes that add.
// Fetches far outnumber adds (every game polls), so a fetch is usually a pointer
// copy; after a change the finisher joins the entries' rendered pieces before it
// answers the adds (or, when nobody has fetched since the last change, the next fetch
// does), and compresses them after (when clients asked for gzip).
// On a store other services share, a watcher thread takes in their adds.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "services/leaderboard/cached_reply.h"
#include "services/leaderboard/rank_index.h"
#include "services/leaderboard/store.h"

namespace qh::lb {

// Called once, on the finisher thread; error is set for AddOutcome::Failed.
using AddDone = std::function<void(AddOutcome outcome, const std::string& error)>;

class Board {
 public:
  Board() = default;
  ~Board();
  Board(const Board&) = delete;
  Board& operator=(const Board&) = delete;

  // Takes an open store; capacity as the store's (0: no limit). log gets the lines of
  // trouble that no request answers for (a lost link to a shared store).
  bool Open(std::unique_ptr<Store> store, int capacity, std::function<void(std::string_view)> log,
            std::string* error);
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
  // Called on the finisher thread after each batch's completions (to flush their log).
  void SetAfterBatch(std::function<void()> after) { after_batch_ = std::move(after); }

 private:
  struct Pending {
    Entry entry;
    std::string json;  // rendered by the caller, so the writer does not
    AddDone done;
  };
  struct Committed {
    std::vector<Pending> batch;
    std::vector<Entry> adds;
    std::vector<AddResult> results;
    std::vector<std::string> errors;
  };
  void WriterLoop();
  void FinisherLoop();
  void WatcherLoop();
  void Commit(Committed& c);
  void Finish(Committed& c);
  bool Reload(std::string* error);
  void DropCacheLocked();
  // Returns the new reply when one was rendered, to be compressed once the adds are answered.
  std::shared_ptr<const CachedReply> ChangedLocked();
  std::shared_ptr<const CachedReply> RenderLocked();

  std::unique_ptr<Store> store_;
  int capacity_ = 0;
  int trimmed_at_open_ = 0;
  std::function<void(std::string_view)> log_;
  std::function<void()> after_batch_;
  bool verifying_ = false;
  std::function<bool(const Entry&)> is_verified_;

  std::mutex queue_mutex_;
  std::condition_variable queue_cv_;
  std::vector<Pending> queue_;
  bool stopping_ = false;
  std::atomic<bool> watching_{false};
  std::thread writer_;
  std::mutex finish_mutex_;
  std::condition_variable finish_cv_;
  std::deque<Committed> finish_queue_;
  bool writer_done_ = false;
  std::thread finisher_;
  std::thread watcher_;

  // Held while changing the index and while rendering, so a render that read the
  // board before a change can never be left cached after that change.
  std::mutex index_mutex_;
  RankIndex index_;
  std::int64_t seen_reached_ = 0;  // of the shared store: what the watcher has taken in
  // A plain mutex, held only to copy the pointer: libstdc++ 12's
  // atomic<shared_ptr>::load unlocks with relaxed order, which is a data race. Only the
  // cache and the connections sending a version hold it, so a superseded one is freed
  // as soon as its last write is done.
  std::mutex cache_mutex_;
  std::shared_ptr<const CachedReply> cache_;
  std::atomic<bool> fetched_{false};  // since the last change
  std::atomic<bool> gzip_fetched_{false};
  std::atomic<bool> open_{false};
};

}  // namespace qh::lb
