#include "services/leaderboard/span_board.h"

namespace qh::lb {

bool SpanBoard::Put(const RankedEntry& ranked, std::shared_ptr<const std::string> json) {
  const Entry* old = all_.Find(ranked.entry.name);
  const std::optional<std::int32_t> old_country = old ? std::optional(old->seconds) : std::nullopt;
  if (!all_.Put(ranked, json)) return false;
  if (old_country && *old_country != ranked.entry.seconds) {
    auto it = by_country_.find(*old_country);
    it->second.Remove(ranked.entry.name);
    if (it->second.size() == 0) by_country_.erase(it);
  }
  by_country_[ranked.entry.seconds].Put(ranked, std::move(json));
  return true;
}

std::optional<std::int32_t> SpanBoard::Remove(const std::string& name) {
  // `name` may be the entry's own: free the entry only after the last look at it.
  const Entry* old = all_.Find(name);
  if (!old) return std::nullopt;
  const std::int32_t country = old->seconds;
  auto it = by_country_.find(country);
  it->second.Remove(name);
  all_.Remove(name);
  if (it->second.size() == 0) by_country_.erase(it);
  return country;
}

std::vector<std::int32_t> SpanBoard::TrimTo(int capacity) {
  std::vector<std::int32_t> countries;
  if (capacity <= 0) return countries;
  while (all_.size() > static_cast<std::size_t>(capacity)) {
    const std::string name = all_.Lowest()->name;  // a copy: Remove frees the entry
    countries.push_back(*Remove(name));
  }
  return countries;
}

const RankIndex* SpanBoard::country(std::int32_t country) const {
  auto it = by_country_.find(country);
  return it == by_country_.end() ? nullptr : &it->second;
}

}  // namespace qh::lb
