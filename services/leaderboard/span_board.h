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
  // As RankIndex::Put; an entry whose country changed leaves its old country's index.
  bool Put(const RankedEntry& ranked, std::shared_ptr<const std::string> json);
  bool Put(const RankedEntry& ranked) { return Put(ranked, std::make_shared<const std::string>(RenderEntryJson(ranked.entry))); }
  // The country the name had, if it was here.
  std::optional<std::int32_t> Remove(const std::string& name);
  // Drops the lowest entries beyond capacity (0: no limit); returns their countries.
  std::vector<std::int32_t> TrimTo(int capacity);
  std::size_t size() const { return all_.size(); }
  std::int64_t latest_reached() const { return all_.latest_reached(); }
  const RankIndex& all() const { return all_; }
  // Null when no entry has that country.
  const RankIndex* country(std::int32_t country) const;
  const RankIndex* View(const std::optional<std::int32_t>& country) const {
    return country ? this->country(*country) : &all_;
  }

 private:
  RankIndex all_;
  std::unordered_map<std::int32_t, RankIndex> by_country_;
};

}  // namespace qh::lb
