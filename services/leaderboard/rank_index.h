#pragma once
// The board in memory, in rank order, each entry kept with its piece of the fetch
// reply already rendered: a changed board costs one entry's rendering and a join of
// the pieces, not a rendering of every entry. The order is an order-statistics tree,
// so an entry's rank and its neighbours cost O(log n). Not thread-safe; the board
// locks it.

#include <cstddef>
#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>
#include <memory>
#include <optional>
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
  // take a new name (into *dropped, when given). True when it took the entry.
  bool Put(const RankedEntry& ranked) {
    return Put(ranked, std::make_shared<const std::string>(RenderEntryJson(ranked.entry)));
  }
  // The same with the entry's piece rendered beforehand, off the caller's lock (and
  // shared between the indexes that hold the entry).
  bool Put(const RankedEntry& ranked, std::shared_ptr<const std::string> json, std::optional<Entry>* dropped = nullptr);
  void Remove(const std::string& name);
  std::size_t size() const { return by_rank_.size(); }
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
  // The reply for a place: the name's entry with up to `around` entries above and
  // below, each with its 1-based "rank"; nullopt when the name is not here.
  std::optional<std::string> RenderAround(const std::string& name, std::size_t around) const;
  // 1-based; 0 when the name is not here.
  std::size_t RankOf(const std::string& name) const;

 private:
  struct Key {
    std::int32_t score;
    std::int64_t reached;
    // Highest score first; equal scores in the order they were reached.
    bool operator<(const Key& o) const { return score != o.score ? score > o.score : reached < o.reached; }
  };
  struct Slot {
    Entry entry;
    std::shared_ptr<const std::string> json;
  };
  using Tree = __gnu_pbds::tree<Key, Slot, std::less<Key>, __gnu_pbds::rb_tree_tag,
                                __gnu_pbds::tree_order_statistics_node_update>;
  Tree by_rank_;
  std::unordered_map<std::string, Key> by_name_;
  std::size_t json_bytes_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace qh::lb
