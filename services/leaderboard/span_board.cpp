/*
 * Keeps one whole ranking and one ranking per country in step. Put asks the whole board first,
 * which decides whether the entry is taken and which one drops out, and the country boards then
 * follow that outcome.
 */
#include "services/leaderboard/span_board.h"

namespace qh::lb {

bool SpanBoard::Put(const RankedEntry& ranked, std::shared_ptr<const std::string> json,
                    std::vector<std::int32_t>* countries) {
  const Entry* old = all_.Find(ranked.entry.name);
  const bool had = old != nullptr;
  // Copied before all_.Put, after which old may no longer show the former country.
  const std::int32_t old_country = had ? old->seconds : 0;
  std::optional<Entry> dropped;
  if (!all_.Put(ranked, json, &dropped)) return false;
  if (dropped) RemoveFromCountry(dropped->seconds, dropped->name);
  if (had && old_country != ranked.entry.seconds) RemoveFromCountry(old_country, ranked.entry.name);
  by_country_[ranked.entry.seconds].Put(ranked, std::move(json));
  if (countries) {
    // A country can be listed twice: a raise within country 5 gives 5 and 5.
    countries->push_back(ranked.entry.seconds);
    if (dropped) countries->push_back(dropped->seconds);
    if (had) countries->push_back(old_country);
  }
  return true;
}

void SpanBoard::Replace(const Entry& entry) {
  all_.Replace(entry);
  if (auto it = by_country_.find(entry.seconds); it != by_country_.end()) it->second.Replace(entry);
}

void SpanBoard::RemoveFromCountry(std::int32_t country, const std::string& name) {
  auto it = by_country_.find(country);
  if (it == by_country_.end()) return;
  it->second.Remove(name);
  if (it->second.size() == 0) by_country_.erase(it);
}

const RankIndex* SpanBoard::country(std::int32_t country) const {
  auto it = by_country_.find(country);
  return it == by_country_.end() ? nullptr : &it->second;
}

}  // namespace qh::lb
