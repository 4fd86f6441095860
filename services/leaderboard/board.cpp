#include "services/leaderboard/board.h"

#include <algorithm>
#include <ctime>
#include <future>
#include <iterator>
#include <utility>

namespace qh::lb {

namespace {

constexpr std::size_t kAround = 5;  // entries shown above and below a place

}  // namespace

Board::~Board() { Close(); }

std::int64_t Board::Now() const { return clock_ ? clock_() : static_cast<std::int64_t>(std::time(nullptr)); }

bool Board::Open(std::unique_ptr<Store> store, int capacity, LogFn log, Metrics* metrics, Clock clock,
                 std::string* error) {
  if (open_) {
    if (error) *error = "board already open";
    return false;
  }
  store_ = std::move(store);
  capacity_ = capacity > 0 ? capacity : 0;
  all_time_ = SpanBoard();
  all_time_.set_capacity(capacity_);
  weeks_.clear();
  clock_ = std::move(clock);
  trimmed_at_open_ = store_->trimmed_at_open();
  log_ = std::move(log);
  metrics_ = metrics;
  store_up_ = true;
  if (metrics_) metrics_->SetStoreUp(true);
  if (!Reload(&Store::List, error)) {
    store_.reset();
    return false;
  }
  stopping_ = false;
  expiring_ = true;
  open_ = true;
  writer_ = std::thread([this] { WriterLoop(); });
  expirer_ = std::thread([this] { ExpiryLoop(); });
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
  {
    std::lock_guard lock(expiry_mutex_);
    expiring_ = false;
  }
  expiry_cv_.notify_one();
  expirer_.join();
  watching_ = false;
  store_->StopWaiting();
  watcher_.join();
  open_ = false;
  store_.reset();
  std::lock_guard lock(index_mutex_);
  all_time_ = SpanBoard();
  weeks_.clear();
  DropCacheLocked();
}

void Board::DropCacheLocked() {
  touched_.clear();
  std::map<ViewKey, Cached> old;
  std::lock_guard lock(cache_mutex_);
  old.swap(cache_);  // freed after the unlock, if no connection still sends them
}

std::shared_ptr<const CachedReply> Board::RenderLocked(const ViewKey& key) const {
  const RankIndex* index = IndexLocked(key);
  return CachedReply::Make(index ? index->Render(verifying_) : std::string(verifying_ ? kVerifyingEmptyBoardJson : kEmptyBoardJson), kJsonType);
}

Board::ViewKey Board::KeyOf(const BoardView& view) const {
  std::int64_t week = 0;
  if (view.span != Span::AllTime) week = WeekOf(Now()) - (view.span == Span::LastWeek ? 1 : 0);
  return {week, view.country ? *view.country : kWhole};
}

const RankIndex* Board::IndexLocked(const ViewKey& key) const {
  const SpanBoard* board = &all_time_;
  if (key.first != 0) {
    auto it = weeks_.find(key.first);
    if (it == weeks_.end()) return nullptr;
    board = &it->second;
  }
  return key.second == kWhole ? &board->all() : board->country(static_cast<std::int32_t>(key.second));
}

std::vector<std::shared_ptr<const CachedReply>> Board::ChangedLocked() {
  std::vector<std::shared_ptr<const CachedReply>> compress;
  if (touched_.empty()) return compress;
  // While players fetch a view, render it here, before the adds are answered, so no
  // fetch waits for a render; with nobody fetching it, leave it to the first fetch.
  std::sort(touched_.begin(), touched_.end());
  touched_.erase(std::unique(touched_.begin(), touched_.end()), touched_.end());
  std::vector<std::pair<ViewKey, Cached>> fresh;
  std::map<ViewKey, Cached> old;  // freed after the unlock
  {
    std::lock_guard lock(cache_mutex_);
    for (const ViewKey& key : touched_) {
      auto it = cache_.find(key);
      if (it == cache_.end()) continue;
      if (it->second.fetched) fresh.emplace_back(key, Cached{nullptr, false, it->second.gzip_fetched});
      old.insert(cache_.extract(it));
    }
  }
  for (auto& [key, cached] : fresh) {
    cached.reply = RenderLocked(key);
    // The gzip form too, when clients asked for it since the last change; the caller
    // makes it once the adds are answered, so they do not wait for it.
    if (cached.gzip_fetched) compress.push_back(cached.reply);
    cached.gzip_fetched = false;
  }
  std::lock_guard lock(cache_mutex_);
  for (auto& [key, cached] : fresh) cache_[key] = std::move(cached);
  for (auto it = cache_.begin(); it != cache_.end();) {
    // A week gone by.
    if (it->first.first != 0 && !weeks_.contains(it->first.first)) {
      old.insert(cache_.extract(it++));
    } else {
      ++it;
    }
  }
  touched_.clear();
  return compress;
}

SpanBoard& Board::WeekLocked(std::int64_t week) {
  auto [it, fresh] = weeks_.try_emplace(week);
  if (fresh) it->second.set_capacity(capacity_);
  // Only this week and the last are read: a week two turns old goes.
  while (weeks_.begin()->first < weeks_.rbegin()->first - 1) weeks_.erase(weeks_.begin());
  return it->second;
}

bool Board::PutLocked(const RankedEntry& ranked, std::shared_ptr<const std::string> json) {
  if (ranked.week != 0 && !weeks_.empty() && ranked.week < weeks_.rbegin()->first - 1) return false;
  SpanBoard& board = ranked.week == 0 ? all_time_ : WeekLocked(ranked.week);
  std::vector<std::int32_t> countries;
  if (!board.Put(ranked, std::move(json), &countries)) return false;
  touched_.push_back({ranked.week, kWhole});
  for (std::int32_t country : countries) touched_.push_back({ranked.week, country});
  return true;
}

bool Board::Reload(bool (Store::*list)(std::vector<RankedEntry>*, std::string*), std::string* error) {
  std::vector<std::shared_ptr<const CachedReply>> compress;
  {
    std::lock_guard commit_lock(commit_mutex_);
    std::vector<RankedEntry> board, weeks;
    if (!(store_.get()->*list)(&board, error)) return false;
    // Of the week boards, this week's and the last are read.
    const std::int64_t last_week = WeekOf(Now()) - 1;
    for (RankedEntry& r : board) {
      if (is_verified_) r.entry.verified = is_verified_(r.entry);
      if (r.week >= last_week) weeks.push_back(std::move(r));
    }
    std::erase_if(board, [](const RankedEntry& r) { return r.week != 0; });
    std::lock_guard lock(index_mutex_);
    commits_in_index_ = commits_done_;
    auto week_rows = [&weeks](std::int64_t week) {
      std::vector<RankedEntry> rows;
      for (const RankedEntry& r : weeks)
        if (r.week == week) rows.push_back(r);
      return rows;
    };
    bool same = all_time_.all().Matches(board);
    for (const auto& [week, held] : weeks_) same = same && held.all().Matches(week_rows(week));
    for (const RankedEntry& r : weeks) same = same && weeks_.contains(r.week);
    if (same) return true;
    all_time_ = SpanBoard();
    all_time_.set_capacity(capacity_);
    weeks_.clear();
    for (const RankedEntry& r : board) all_time_.Put(r);
    for (const RankedEntry& r : weeks) PutLocked(r, std::make_shared<const std::string>(RenderEntryJson(r.entry)));
    {
      // Every view may have changed.
      std::lock_guard cache_lock(cache_mutex_);
      for (const auto& [key, cached] : cache_) touched_.push_back(key);
    }
    compress = ChangedLocked();
  }
  for (const auto& reply : compress) reply->gzip();
  return true;
}

void Board::AddAsync(Entry entry, AddDone done) {
  auto json = std::make_shared<const std::string>(RenderEntryJson(entry));
  {
    std::lock_guard lock(queue_mutex_);
    if (open_ && !stopping_) {
      queue_.push_back({std::move(entry), std::move(json), std::move(done), std::chrono::steady_clock::now() + kStoreWait});
      if (queue_.size() == 1) queue_cv_.notify_one();
      return;
    }
  }
  done(AddOutcome::Unavailable, false, "board closed");
}

AddOutcome Board::Add(const Entry& entry, std::string* error) {
  std::promise<std::pair<AddOutcome, std::string>> result;
  auto got = result.get_future();
  AddAsync(entry, [&result](AddOutcome o, bool, const std::string& why) { result.set_value({o, why}); });
  auto [outcome, why] = got.get();
  if (outcome == AddOutcome::Failed && error) *error = why;
  return outcome;
}

void Board::WriterLoop() {
  using namespace std::chrono;
  // Adds the failing store has not taken yet, tried again until their deadlines.
  std::vector<Pending> retry;
  std::unique_lock lock(queue_mutex_);
  while (true) {
    if (retry.empty()) {
      // An idle store is looked at once a second, so its state is known before an add
      // finds it out.
      if (!queue_cv_.wait_for(lock, seconds(1), [this] { return stopping_ || !queue_.empty(); })) {
        lock.unlock();
        std::string why;
        const bool up = store_->CheckWritable(&why);
        StoreState(up, why);
        lock.lock();
        continue;
      }
      if (queue_.empty()) break;  // stopping, and everything queued is committed
    } else {
      // The store's own back-off decides when a connection is tried again; this only
      // spaces out the attempts to commit.
      auto first = std::min_element(retry.begin(), retry.end(),
                                    [](const Pending& a, const Pending& b) { return a.deadline < b.deadline; });
      queue_cv_.wait_until(lock, std::min(steady_clock::now() + milliseconds(100), first->deadline));
    }
    Committed c;
    c.batch.swap(retry);
    for (Pending& p : queue_) c.batch.push_back(std::move(p));
    queue_.clear();
    committing_.store(c.batch.size(), std::memory_order_relaxed);
    lock.unlock();
    {
      std::lock_guard commit_lock(commit_mutex_);
      Commit(c, &retry);
      c.number = ++commits_done_;
    }
    // Answered from here: handing the commit to another thread first would cost a
    // wake-up per commit, and the adds of the next commit queue up meanwhile anyway.
    if (!c.batch.empty()) Finish(c);
    store_->Publish();
    committing_.store(retry.size(), std::memory_order_relaxed);
    lock.lock();
  }
}

void Board::StoreState(bool up, const std::string& why) {
  const auto now = std::chrono::steady_clock::now();
  connect_attempts_.store(store_->connect_attempts(), std::memory_order_relaxed);
  std::lock_guard lock(state_mutex_);  // the writer, and the expirer for a commit that hangs
  if (up == store_up_.load(std::memory_order_relaxed)) return;
  store_up_.store(up, std::memory_order_relaxed);
  if (metrics_) metrics_->SetStoreUp(up);
  if (!up) {
    store_down_since_ = now;
    if (log_) log_(LogLevel::Error, "store failing, adds wait for it up to 2 s, then get 503: " + why);
    return;
  }
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - store_down_since_).count();
  if (log_) log_(LogLevel::Info, "store working again after " + std::to_string(ms / 1000) + "." +
                                     std::to_string(ms % 1000 / 100) + " s");
}

void Board::ExpiryLoop() {
  std::unique_lock lock(expiry_mutex_);
  while (!expiry_cv_.wait_for(lock, std::chrono::milliseconds(100), [this] { return !expiring_; })) {
    lock.unlock();  // never held while taking the queue's lock
    ExpireQueued();
    lock.lock();
  }
}

void Board::ExpireQueued() {
  // A commit that hangs (a frozen database answers nothing) holds up the adds queued
  // behind it; those never reached the store, so past their wait they are refused.
  const auto now = std::chrono::steady_clock::now();
  std::vector<Pending> expired;
  {
    std::lock_guard lock(queue_mutex_);
    auto late = std::stable_partition(queue_.begin(), queue_.end(), [&](const Pending& p) { return p.deadline > now; });
    std::move(late, queue_.end(), std::back_inserter(expired));
    queue_.erase(late, queue_.end());
  }
  if (expired.empty()) return;
  StoreState(false, "a commit has had no answer for " + std::to_string(kStoreWait.count() / 1000) + " s");
  HeldReplies held;
  for (Pending& p : expired) p.done(AddOutcome::Unavailable, false, "");
}

void Board::Commit(Committed& c, std::vector<Pending>* retry) {
  auto& batch = c.batch;
  auto& adds = c.adds;
  auto& results = c.results;
  auto& errors = c.errors;
  adds.reserve(batch.size());
  for (const Pending& p : batch) adds.push_back(p.entry);  // kept in batch, should the store fail
  errors.resize(batch.size());
  const auto started = std::chrono::steady_clock::now();
  if (store_->AddBatch(adds, &results, &errors[0])) {
    if (metrics_)
      metrics_->Commit(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    StoreState(true, "");
    return;
  }
  // One add's trouble must not fail the others: try each on its own.
  results.assign(batch.size(), AddResult{});
  bool store_works = false;
  if (batch.size() > 1) {
    for (std::size_t i = 0; i < adds.size(); ++i) {
      std::vector<AddResult> one;
      errors[i].clear();
      if (store_->AddBatch({adds[i]}, &one, &errors[i])) {
        results[i] = std::move(one[0]);
        store_works = true;
      }
    }
  }
  if (store_works) {
    StoreState(true, "");
    return;  // the ones left failed on their own account
  }
  StoreState(false, errors[0]);
  // The store fails: its adds wait for it, each until its deadline.
  const auto now = std::chrono::steady_clock::now();
  Committed answered;
  for (std::size_t i = 0; i < batch.size(); ++i) {
    if (now < batch[i].deadline) {
      retry->push_back(std::move(batch[i]));
      continue;
    }
    results[i].outcome = AddOutcome::Unavailable;
    answered.batch.push_back(std::move(batch[i]));
    answered.adds.push_back(std::move(adds[i]));
    answered.results.push_back(std::move(results[i]));
    answered.errors.push_back(std::move(errors[i]));
  }
  c = std::move(answered);
}

void Board::Finish(Committed& c) {
  auto& batch = c.batch;
  auto& adds = c.adds;
  auto& results = c.results;
  auto& errors = c.errors;
  std::vector<bool> week_taken(adds.size(), false);
  std::vector<std::shared_ptr<const CachedReply>> compress;
  {
    std::lock_guard lock(index_mutex_);
    // A reload since the commit holds its rows already.
    const bool fresh = c.number > commits_in_index_;
    for (std::size_t i = 0; i < adds.size(); ++i) {
      AddResult& r = results[i];
      week_taken[i] = r.week_reached != 0;
      if (!fresh) continue;
      if (week_taken[i]) week_taken[i] = PutLocked({adds[i], r.week_reached, WeekOf(adds[i].date)}, batch[i].json);
      if (r.outcome != AddOutcome::Inserted && r.outcome != AddOutcome::Raised) continue;
      const bool taken = PutLocked({adds[i], r.reached, 0}, batch[i].json);
      // A store that trims after the commit stored it for the moment; it will go.
      if (!taken && r.outcome == AddOutcome::Inserted && !all_time_.all().Find(adds[i].name))
        r.outcome = AddOutcome::BoardFull;
    }
    compress = ChangedLocked();
  }
  {
    HeldReplies held;  // the whole commit's answers reach each event loop at once
    for (std::size_t i = 0; i < batch.size(); ++i) batch[i].done(results[i].outcome, week_taken[i], errors[i]);
  }
  for (const auto& reply : compress) reply->gzip();
}

void Board::WatcherLoop() {
  bool failing = false;
  while (watching_) {
    std::vector<RankedEntry> entries;
    bool whole = false;
    std::string why;
    bool ok = store_->WaitForChanges(200, &entries, &whole, &why) && (!whole || Reload(&Store::ListWatched, &why));
    if (!ok) {
      if (!failing && log_) log_(LogLevel::Warn, "other services' writes not seen: " + why + "; retrying");
      failing = true;
      // The store spaces out its attempts to reconnect; this only keeps the loop calm.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      continue;
    }
    if (failing && log_) log_(LogLevel::Info, "other services' writes seen again");
    failing = false;
    if (entries.empty()) continue;
    std::vector<std::shared_ptr<const CachedReply>> compress;
    {
      std::lock_guard lock(index_mutex_);
      // This service's own are there already.
      for (RankedEntry& r : entries) {
        if (is_verified_) r.entry.verified = is_verified_(r.entry);
        PutLocked(r, std::make_shared<const std::string>(RenderEntryJson(r.entry)));
      }
      compress = ChangedLocked();
    }
    for (const auto& reply : compress) reply->gzip();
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

std::shared_ptr<const CachedReply> Board::Reply(const BoardView& view, bool wants_gzip, std::string* error) {
  const ViewKey key = KeyOf(view);
  auto take = [&]() -> std::shared_ptr<const CachedReply> {
    auto it = cache_.find(key);
    if (it == cache_.end()) return nullptr;
    it->second.fetched = true;
    it->second.gzip_fetched |= wants_gzip;
    return it->second.reply;
  };
  {
    std::lock_guard cache_lock(cache_mutex_);
    if (auto reply = take()) return reply;
  }
  std::lock_guard lock(index_mutex_);
  if (!open_) {
    if (error) *error = "board closed";
    return nullptr;
  }
  std::lock_guard cache_lock(cache_mutex_);
  if (auto reply = take()) return reply;  // another fetch rendered it meanwhile
  if (key.second != kWhole && !IndexLocked(key)) {
    // A country nobody of is on the board: one reply serves them all, so asking for
    // made-up countries fills no cache.
    if (!empty_country_) empty_country_ = RenderLocked(key);
    return empty_country_;
  }
  cache_[key] = Cached{RenderLocked(key), true, wants_gzip};
  return cache_[key].reply;
}

std::optional<std::string> Board::Rank(const BoardView& view, const std::string& name, std::string* error) {
  const ViewKey key = KeyOf(view);
  std::lock_guard lock(index_mutex_);
  if (!open_) {
    if (error) *error = "board closed";
    return std::nullopt;
  }
  const RankIndex* index = IndexLocked(key);
  return index ? index->RenderAround(name, kAround) : std::nullopt;
}

std::size_t Board::entries() {
  std::lock_guard lock(index_mutex_);
  return all_time_.size();
}

std::size_t Board::queued() {
  std::lock_guard lock(queue_mutex_);
  return queue_.size();
}

Board::Standing Board::StandingOf(const std::string& name) {
  std::lock_guard lock(index_mutex_);
  Standing s;
  if (const Entry* e = all_time_.all().Find(name)) s.entry = *e;
  if (const Entry* low = all_time_.all().Lowest()) s.lowest = *low;
  s.full = capacity_ > 0 && static_cast<int>(all_time_.size()) >= capacity_;
  return s;
}

void Board::MarkVerified(const std::string& name, std::int32_t score) {
  std::vector<std::shared_ptr<const CachedReply>> compress;
  {
    std::lock_guard lock(index_mutex_);
    // The same score on a week board is the same verified game.
    auto mark = [&](std::int64_t week, SpanBoard& board) {
      const Entry* e = board.all().Find(name);
      if (!e || e->score != score || e->verified) return;
      Entry marked = *e;
      marked.verified = true;
      board.Replace(marked);
      touched_.push_back({week, kWhole});
      touched_.push_back({week, marked.seconds});
    };
    mark(0, all_time_);
    for (auto& [week, board] : weeks_) mark(week, board);
    compress = ChangedLocked();
  }
  for (const auto& reply : compress) reply->gzip();
}

bool Board::List(std::vector<Entry>* out, std::string* error) {
  std::lock_guard lock(index_mutex_);
  if (!open_) {
    if (error) *error = "board closed";
    return false;
  }
  *out = all_time_.all().List();
  return true;
}

}  // namespace qh::lb
