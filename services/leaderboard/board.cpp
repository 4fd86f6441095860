#include "services/leaderboard/board.h"

#include <future>
#include <utility>

namespace qh::lb {

Board::~Board() { Close(); }

bool Board::Open(std::unique_ptr<Store> store, int capacity, std::function<void(std::string_view)> log,
                 std::string* error) {
  if (open_) {
    if (error) *error = "board already open";
    return false;
  }
  store_ = std::move(store);
  capacity_ = capacity > 0 ? capacity : 0;
  trimmed_at_open_ = store_->trimmed_at_open();
  log_ = std::move(log);
  if (!Reload(error)) {
    store_.reset();
    return false;
  }
  stopping_ = false;
  writer_done_ = false;
  open_ = true;
  writer_ = std::thread([this] { WriterLoop(); });
  finisher_ = std::thread([this] { FinisherLoop(); });
  if (store_->shared()) {
    watching_ = true;
    watcher_ = std::thread([this] { WatcherLoop(); });
  }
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
  if (watcher_.joinable()) watcher_.join();
  open_ = false;
  store_.reset();
  std::lock_guard lock(index_mutex_);
  index_.Clear();
  DropCacheLocked();
}

void Board::DropCacheLocked() {
  std::shared_ptr<const CachedReply> old;
  std::lock_guard lock(cache_mutex_);
  old.swap(cache_);  // freed after the unlock, if no connection still sends it
}

std::shared_ptr<const CachedReply> Board::RenderLocked() {
  return CachedReply::Make(index_.Render(verifying_), kJsonType);
}

std::shared_ptr<const CachedReply> Board::ChangedLocked() {
  // While players fetch, render here, before the adds are answered, so no fetch waits
  // for a render; with nobody fetching, leave it to the first fetch.
  if (!fetched_.exchange(false, std::memory_order_relaxed)) {
    DropCacheLocked();
    return nullptr;
  }
  auto reply = RenderLocked();
  std::shared_ptr<const CachedReply> old;
  {
    std::lock_guard lock(cache_mutex_);
    old = std::exchange(cache_, reply);
  }
  // The gzip form too, when clients asked for it since the last change; the caller
  // makes it once the adds are answered, so they do not wait for it.
  return gzip_fetched_.exchange(false, std::memory_order_relaxed) ? reply : nullptr;
}

bool Board::Reload(std::string* error) {
  std::vector<RankedEntry> all;
  if (!store_->List(&all, error)) return false;
  std::lock_guard lock(index_mutex_);
  index_.Clear();
  for (RankedEntry& r : all) {
    if (is_verified_) r.entry.verified = is_verified_(r.entry);
    index_.Put(r);
  }
  seen_reached_ = index_.latest_reached();
  DropCacheLocked();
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
    Commit(c);
    {
      std::lock_guard finish_lock(finish_mutex_);
      finish_queue_.push_back(std::move(c));
    }
    finish_cv_.notify_one();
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
  std::shared_ptr<const CachedReply> compress;
  {
    std::lock_guard lock(index_mutex_);
    bool changed = false;
    for (std::size_t i = 0; i < adds.size(); ++i) {
      const AddResult& r = results[i];
      if (r.outcome != AddOutcome::Inserted && r.outcome != AddOutcome::Raised) continue;
      if (!r.pushed_out.empty()) index_.Remove(r.pushed_out);
      index_.Put({std::move(adds[i]), r.reached}, std::move(batch[i].json));
      changed = true;
    }
    if (changed) compress = ChangedLocked();
  }
  for (std::size_t i = 0; i < batch.size(); ++i) batch[i].done(results[i].outcome, errors[i]);
  if (after_batch_) after_batch_();
  if (compress) compress->gzip();
}

void Board::WatcherLoop() {
  bool failing = false;
  while (watching_) {
    std::int64_t after;
    {
      std::lock_guard lock(index_mutex_);
      after = seen_reached_;
    }
    std::vector<RankedEntry> changes;
    std::string why;
    if (!store_->WaitForChanges(after, 200, &changes, &why)) {
      if (!failing && log_) log_("shared store: " + why + "; retrying");
      failing = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      continue;
    }
    if (failing && log_) log_("shared store: reachable again");
    failing = false;
    if (changes.empty()) continue;
    std::shared_ptr<const CachedReply> compress;
    {
      std::lock_guard lock(index_mutex_);
      bool changed = false;
      for (RankedEntry& r : changes) {
        if (is_verified_) r.entry.verified = is_verified_(r.entry);
        changed |= index_.Put(r);  // this service's own adds are there already
        seen_reached_ = std::max(seen_reached_, r.reached);
      }
      if (!changed) continue;
      // Another service's add may have pushed a lowest entry off a full board.
      index_.TrimTo(capacity_);
      compress = ChangedLocked();
    }
    if (compress) compress->gzip();
  }
}

int Board::InsertIfEmpty(const std::vector<Entry>& entries, std::string* error) {
  if (!open_) {
    if (error) *error = "board closed";
    return -1;
  }
  int n = store_->InsertIfEmpty(entries, error);
  if (n > 0 && !Reload(error)) return -1;
  return n;
}

std::shared_ptr<const CachedReply> Board::Reply(bool gzip, std::string* error) {
  if (!fetched_.load(std::memory_order_relaxed)) fetched_.store(true, std::memory_order_relaxed);
  if (gzip && !gzip_fetched_.load(std::memory_order_relaxed)) gzip_fetched_.store(true, std::memory_order_relaxed);
  {
    std::lock_guard cache_lock(cache_mutex_);
    if (cache_) return cache_;
  }
  std::lock_guard lock(index_mutex_);
  if (!open_) {
    if (error) *error = "board closed";
    return nullptr;
  }
  std::lock_guard cache_lock(cache_mutex_);
  if (!cache_) cache_ = RenderLocked();  // unless another fetch rendered it meanwhile
  return cache_;
}

Board::Standing Board::StandingOf(const std::string& name) {
  std::lock_guard lock(index_mutex_);
  Standing s;
  if (const Entry* e = index_.Find(name)) s.entry = *e;
  if (const Entry* low = index_.Lowest()) s.lowest = *low;
  s.full = capacity_ > 0 && static_cast<int>(index_.size()) >= capacity_;
  return s;
}

void Board::MarkVerified(const std::string& name, std::int32_t score) {
  std::shared_ptr<const CachedReply> compress;
  {
    std::lock_guard lock(index_mutex_);
    const Entry* e = index_.Find(name);
    if (!e || e->score != score || e->verified) return;
    Entry marked = *e;
    marked.verified = true;
    index_.Replace(marked);
    compress = ChangedLocked();
  }
  if (compress) compress->gzip();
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
