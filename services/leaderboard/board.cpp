#include "services/leaderboard/board.h"

#include <future>

namespace qh::lb {

namespace {

std::atomic<std::uint64_t> g_next_board_id{1};

// This thread's copy of some board's reply, with a count of its own.
struct ThreadCopy {
  std::uint64_t board = 0;
  std::uint64_t version = 0;
  std::shared_ptr<const std::string> reply;
};
thread_local ThreadCopy t_copy;

}  // namespace

Board::Board() : id_(g_next_board_id++) {}

Board::~Board() { Close(); }

bool Board::Open(std::unique_ptr<Store> store, int capacity, std::function<void(std::string_view)> log,
                 std::string* error) {
  if (open_) {
    if (error) *error = "board already open";
    return false;
  }
  store_ = std::move(store);
  capacity_ = capacity > 0 ? capacity : 0;
  index_.set_capacity(capacity_);
  trimmed_at_open_ = store_->trimmed_at_open();
  log_ = std::move(log);
  if (!Reload(&Store::List, error)) {
    store_.reset();
    return false;
  }
  stopping_ = false;
  writer_done_ = false;
  open_ = true;
  writer_ = std::thread([this] { WriterLoop(); });
  finisher_ = std::thread([this] { FinisherLoop(); });
  watching_ = true;
  watcher_ = std::thread([this] { WatcherLoop(); });
  return true;
}

void Board::Close() {
  if (!open_) return;
  {
    std::lock_guard lock(queue_mutex_);
    stopping_ = true;
  }
  queue_cv_.notify_all();
  writer_.join();
  finisher_.join();
  watching_ = false;
  store_->StopWaiting();
  watcher_.join();
  open_ = false;
  store_.reset();
  std::lock_guard lock(index_mutex_);
  index_.Clear();
  DropCacheLocked();
}

void Board::DropCacheLocked() {
  std::lock_guard lock(cache_mutex_);
  version_.fetch_add(1, std::memory_order_release);
  cache_.reset();
}

void Board::ChangedLocked() {
  // While players fetch, render here, before the adds are answered, so no fetch waits
  // for a render; with nobody fetching, leave it to the first fetch.
  if (!fetched_.exchange(false, std::memory_order_relaxed)) return DropCacheLocked();
  auto reply = std::make_shared<const std::string>(index_.Render());
  std::lock_guard lock(cache_mutex_);
  cache_version_ = version_.fetch_add(1, std::memory_order_release) + 1;
  cache_ = std::move(reply);
}

bool Board::Reload(bool (Store::*list)(std::vector<RankedEntry>*, std::string*), std::string* error) {
  std::lock_guard commit_lock(commit_mutex_);
  std::vector<RankedEntry> board;
  if (!(store_.get()->*list)(&board, error)) return false;
  std::lock_guard lock(index_mutex_);
  commits_in_index_ = commits_done_;
  if (index_.Matches(board)) return true;
  index_.Clear();
  for (const RankedEntry& r : board) index_.Put(r);
  ChangedLocked();
  return true;
}

void Board::AddAsync(Entry entry, AddDone done) {
  std::string json = RenderEntryJson(entry);
  {
    std::lock_guard lock(queue_mutex_);
    if (open_ && !stopping_) {
      queue_.push_back({std::move(entry), std::move(json), std::move(done)});
      if (queue_.size() == 1) queue_cv_.notify_one();
      return;
    }
  }
  done(AddOutcome::Failed, "board closed");
}

AddOutcome Board::Add(const Entry& entry, std::string* error) {
  std::promise<std::pair<AddOutcome, std::string>> result;
  auto got = result.get_future();
  AddAsync(entry, [&result](AddOutcome o, const std::string& why) { result.set_value({o, why}); });
  auto [outcome, why] = got.get();
  if (outcome == AddOutcome::Failed && error) *error = why;
  return outcome;
}

void Board::WriterLoop() {
  std::unique_lock lock(queue_mutex_);
  while (true) {
    queue_cv_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) break;  // stopping, and everything queued is committed
    Committed c;
    c.batch.swap(queue_);
    lock.unlock();
    {
      std::lock_guard commit_lock(commit_mutex_);
      Commit(c);
      c.number = ++commits_done_;
    }
    {
      std::lock_guard finish_lock(finish_mutex_);
      finish_queue_.push_back(std::move(c));
    }
    finish_cv_.notify_one();
    store_->Publish();
    lock.lock();
  }
  {
    std::lock_guard finish_lock(finish_mutex_);
    writer_done_ = true;
  }
  finish_cv_.notify_one();
}

void Board::FinisherLoop() {
  std::unique_lock lock(finish_mutex_);
  while (true) {
    finish_cv_.wait(lock, [this] { return writer_done_ || !finish_queue_.empty(); });
    if (finish_queue_.empty()) return;  // the writer is done and everything is answered
    Committed c = std::move(finish_queue_.front());
    finish_queue_.pop_front();
    lock.unlock();
    Finish(c);
    lock.lock();
  }
}

void Board::Commit(Committed& c) {
  auto& batch = c.batch;
  auto& adds = c.adds;
  auto& results = c.results;
  auto& errors = c.errors;
  adds.reserve(batch.size());
  for (Pending& p : batch) adds.push_back(std::move(p.entry));
  errors.resize(batch.size());
  if (!store_->AddBatch(adds, &results, &errors[0])) {
    // One add's trouble must not fail the others: try each on its own.
    results.assign(batch.size(), AddResult{});
    for (std::size_t i = 0; i < adds.size(); ++i) {
      std::vector<AddResult> one;
      errors[i].clear();
      if (store_->AddBatch({adds[i]}, &one, &errors[i])) results[i] = std::move(one[0]);
    }
  }
}

void Board::Finish(Committed& c) {
  auto& batch = c.batch;
  auto& adds = c.adds;
  auto& results = c.results;
  auto& errors = c.errors;
  {
    std::lock_guard lock(index_mutex_);
    bool changed = false;
    for (std::size_t i = 0; i < adds.size() && c.number > commits_in_index_; ++i) {
      AddResult& r = results[i];
      if (r.outcome != AddOutcome::Inserted && r.outcome != AddOutcome::Raised) continue;
      const bool taken = index_.Put({adds[i], r.reached}, std::move(batch[i].json));
      changed |= taken;
      // A store that trims after the commit stored it for the moment; it will go.
      if (!taken && r.outcome == AddOutcome::Inserted && !index_.Contains(adds[i].name))
        r.outcome = AddOutcome::BoardFull;
    }
    if (changed) ChangedLocked();
  }
  for (std::size_t i = 0; i < batch.size(); ++i) batch[i].done(results[i].outcome, errors[i]);
  if (after_batch_) after_batch_();
}

void Board::WatcherLoop() {
  bool failing = false;
  while (watching_) {
    std::vector<RankedEntry> entries;
    bool whole = false;
    std::string why;
    bool ok = store_->WaitForChanges(200, &entries, &whole, &why) && (!whole || Reload(&Store::ListWatched, &why));
    if (!ok) {
      if (!failing && log_) log_("store: " + why + "; retrying");
      failing = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      continue;
    }
    if (failing && log_) log_("store: reachable again");
    failing = false;
    if (entries.empty()) continue;
    std::lock_guard lock(index_mutex_);
    bool changed = false;
    for (const RankedEntry& r : entries) changed |= index_.Put(r);  // this service's own are there already
    if (changed) ChangedLocked();
  }
}

int Board::InsertIfEmpty(const std::vector<Entry>& entries, std::string* error) {
  if (!open_) {
    if (error) *error = "board closed";
    return -1;
  }
  int n = store_->InsertIfEmpty(entries, error);
  if (n > 0 && !Reload(&Store::List, error)) return -1;
  return n;
}

std::shared_ptr<const std::string> Board::Json(std::string* error) {
  if (!fetched_.load(std::memory_order_relaxed)) fetched_.store(true, std::memory_order_relaxed);
  const std::uint64_t now = version_.load(std::memory_order_acquire);
  if (t_copy.board == id_ && t_copy.version == now && t_copy.reply) return t_copy.reply;
  std::shared_ptr<const std::string> reply;
  std::uint64_t version = 0;
  {
    std::lock_guard cache_lock(cache_mutex_);
    reply = cache_;
    version = cache_version_;
  }
  if (!reply) {
    std::lock_guard lock(index_mutex_);
    if (!open_) {
      if (error) *error = "board closed";
      return nullptr;
    }
    std::lock_guard cache_lock(cache_mutex_);
    if (!cache_) {  // unless another fetch rendered it meanwhile
      cache_ = std::make_shared<const std::string>(index_.Render());
      cache_version_ = version_.load(std::memory_order_relaxed);
    }
    reply = cache_;
    version = cache_version_;
  }
  auto holder = std::make_shared<std::shared_ptr<const std::string>>(std::move(reply));
  t_copy = {id_, version, std::shared_ptr<const std::string>(holder, holder->get())};
  return t_copy.reply;
}

bool Board::List(std::vector<Entry>* out, std::string* error) {
  std::lock_guard lock(index_mutex_);
  if (!open_) {
    if (error) *error = "board closed";
    return false;
  }
  *out = index_.List();
  return true;
}

}  // namespace qh::lb
