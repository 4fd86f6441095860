#include "services/leaderboard/board.h"

#include "services/leaderboard/protocol.h"

namespace qh::lb {

bool Board::Open(const std::filesystem::path& data_dir, int capacity, std::string* error) {
  Invalidate();
  return store_.Open(data_dir, capacity, error);
}

void Board::Close() {
  store_.Close();
  Invalidate();
}

void Board::Invalidate() {
  std::lock_guard lock(render_mutex_);
  std::lock_guard cache_lock(cache_mutex_);
  cache_.reset();
}

std::shared_ptr<const std::string> Board::Cached() {
  std::lock_guard lock(cache_mutex_);
  return cache_;
}

AddOutcome Board::Add(const Entry& entry, std::string* error) {
  AddOutcome outcome = store_.Add(entry, error);
  if (outcome == AddOutcome::Inserted || outcome == AddOutcome::Raised) Invalidate();
  return outcome;
}

int Board::InsertIfEmpty(const std::vector<Entry>& entries, std::string* error) {
  int n = store_.InsertIfEmpty(entries, error);
  if (n > 0) Invalidate();
  return n;
}

std::shared_ptr<const std::string> Board::Json(std::string* error) {
  if (auto cached = Cached()) return cached;
  std::lock_guard lock(render_mutex_);
  if (auto cached = Cached()) return cached;  // another thread rendered meanwhile
  std::vector<Entry> entries;
  if (!store_.List(&entries, error)) return nullptr;
  auto reply = std::make_shared<const std::string>(RenderBoardJson(entries));
  std::lock_guard cache_lock(cache_mutex_);
  cache_ = reply;
  return reply;
}

}  // namespace qh::lb
