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
  // Entries kept at most (0: no limit); set before the first Put.
  void set_capacity(int capacity) { capacity_ = capacity > 0 ? static_cast<std::size_t>(capacity) : 0; }
  void Clear();
  // Takes the entry unless the index already holds its name with an equal or higher
  // score (a name's score only rises; moderation replaces the whole index), or it is
  // full and the entry would rank below all; a full index drops its lowest entry to
  // take a new name. True when it took the entry.
  bool Put(const RankedEntry& ranked) { return Put(ranked, RenderEntryJson(ranked.entry)); }
  // The same with the entry's piece rendered beforehand, off the caller's lock.
  bool Put(const RankedEntry& ranked, std::string json);
  std::size_t size() const { return by_rank_.size(); }
  bool Contains(const std::string& name) const { return by_name_.count(name) > 0; }
  // Whether it holds just these entries (in rank order), as far as its capacity goes.
  bool Matches(const std::vector<RankedEntry>& ranked) const;

  // The held entry of this name gets these fields (same score), its piece rendered again.
  void Replace(const Entry& entry);
  // The entry of this name, or null; the lowest entry, or null on an empty board.
  const Entry* Find(const std::string& name) const;
  const Entry* Lowest() const;

  // The fetch reply for List(), joined from the rendered entries; `verifying` says the
  // service takes verified adds.
  std::string Render(bool verifying = false) const;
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
  void Remove(const std::string& name);

  std::size_t json_bytes_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace qh::lb
