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
  void Clear();
  // Takes the entry unless the index already holds its name reached as late or later;
  // true when it did.
  bool Put(const RankedEntry& ranked) { return Put(ranked, std::make_shared<const std::string>(RenderEntryJson(ranked.entry))); }
  // The same with the entry's piece rendered beforehand, off the caller's lock (and
  // shared between the indexes that hold the entry).
  bool Put(const RankedEntry& ranked, std::shared_ptr<const std::string> json);
  void Remove(const std::string& name);
  std::size_t size() const { return by_rank_.size(); }
  // The highest reached of the entries it holds, 0 when empty.
  std::int64_t latest_reached() const { return latest_reached_; }
  const Entry* Find(const std::string& name) const;
  // Null when empty.
  const Entry* Lowest() const { return by_rank_.empty() ? nullptr : &std::prev(by_rank_.end())->second.entry; }

  // The fetch reply for List(), joined from the rendered entries.
  std::string Render() const;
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
  std::int64_t latest_reached_ = 0;
};

}  // namespace qh::lb
