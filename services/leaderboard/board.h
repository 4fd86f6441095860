#pragma once
// The store plus the rendered fetch reply, kept until the next write changes the board.
// Fetches far outnumber adds (every game polls), so a fetch is usually a pointer copy.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "services/leaderboard/store.h"

namespace qh::lb {

class Board {
 public:
  bool Open(const std::filesystem::path& data_dir, int capacity, std::string* error);
  void Close();

  AddOutcome Add(const Entry& entry, std::string* error);
  int InsertIfEmpty(const std::vector<Entry>& entries, std::string* error);
  // The fetch reply for the board as it is now; null on a storage error.
  std::shared_ptr<const std::string> Json(std::string* error);
  bool List(std::vector<Entry>* out, std::string* error) { return store_.List(out, error); }
  int trimmed_at_open() const { return store_.trimmed_at_open(); }

 private:
  void Invalidate();
  std::shared_ptr<const std::string> Cached();

  Store store_;
  // Held while rendering and while dropping the cache, so a render that read the
  // board before a write can never be left cached after that write's reply.
  std::mutex render_mutex_;
  // A plain mutex, held only to copy the pointer: libstdc++ 12's
  // atomic<shared_ptr>::load unlocks with relaxed order, which is a data race.
  std::mutex cache_mutex_;
  std::shared_ptr<const std::string> cache_;
};

}  // namespace qh::lb
