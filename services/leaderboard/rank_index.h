#pragma once
// The board in memory, in rank order, each entry kept with its piece of the fetch
// reply already rendered: a changed board costs one entry's rendering and a join of
// the pieces, not a rendering of every entry. Not thread-safe; the board locks it.

#include <cstddef>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "services/leaderboard/protocol.h"
#include "services/leaderboard/store.h"

namespace qh::lb {

class RankIndex {
 public:
  void Clear();
  // Takes the entry unless the index already holds its name reached as late or later;
  // true when it did.
  bool Put(const RankedEntry& ranked) { return Put(ranked, RenderEntryJson(ranked.entry)); }
  // The same with the entry's piece rendered beforehand, off the caller's lock.
  bool Put(const RankedEntry& ranked, std::string json);
  void Remove(const std::string& name);
  // The held entry of this name gets these fields (same score), its piece rendered again.
  void Replace(const Entry& entry);
  // Drops the lowest entries beyond capacity (0: no limit).
  void TrimTo(int capacity);
  std::size_t size() const { return by_rank_.size(); }
  // The highest reached of the entries it holds, 0 when empty.
  std::int64_t latest_reached() const { return latest_reached_; }

  // The fetch reply for List(), joined from the rendered entries; `verifying` says the
  // service takes verified adds.
  std::string Render(bool verifying = false) const;
  // The entry of this name, or null.
  const Entry* Find(const std::string& name) const;
  // The lowest entry, or null on an empty board.
  const Entry* Lowest() const;
  std::vector<Entry> List() const;

 private:
  struct Key {
    std::int32_t score;
    std::int64_t reached;
    // Highest score first; equal scores in the order they were reached.
    bool operator<(const Key& o) const { return score != o.score ? score > o.score : reached < o.reached; }
  };
  struct Slot {
    Entry entry;
    std::string json;
  };
  std::map<Key, Slot> by_rank_;
  std::unordered_map<std::string, Key> by_name_;
  std::size_t json_bytes_ = 0;
  std::int64_t latest_reached_ = 0;
};

}  // namespace qh::lb
