#pragma once
// One board (all time, or one week's) in memory: the whole ranking and one ranking per
// country, each entry in two indexes that share its rendered piece. So a country's
// fetch and place cost what the whole board's do, for a board of that country's size.
// Not thread-safe; the board locks it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "services/leaderboard/rank_index.h"

namespace qh::lb {

class SpanBoard {
 public:
  // Entries kept at most, on the whole board (0: no limit); set before the first Put.
  void set_capacity(int capacity) { all_.set_capacity(capacity); }
  // As RankIndex::Put; an entry whose country changed leaves its old country's board,
  // and one a full board drops leaves its country's. *countries (when given) gets the
  // countries whose boards changed.
  bool Put(const RankedEntry& ranked, std::shared_ptr<const std::string> json,
           std::vector<std::int32_t>* countries = nullptr);
  bool Put(const RankedEntry& ranked) {
    return Put(ranked, std::make_shared<const std::string>(RenderEntryJson(ranked.entry)));
  }
  // As RankIndex::Replace, on both boards that hold the entry.
  void Replace(const Entry& entry);
  std::size_t size() const { return all_.size(); }
  const RankIndex& all() const { return all_; }
  // Null when no entry has that country.
  const RankIndex* country(std::int32_t country) const;

 private:
  void RemoveFromCountry(std::int32_t country, const std::string& name);

  RankIndex all_;
  std::unordered_map<std::int32_t, RankIndex> by_country_;
};

}  // namespace qh::lb
