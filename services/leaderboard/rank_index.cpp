#include "services/leaderboard/rank_index.h"

namespace qh::lb {

void RankIndex::Clear() {
  by_rank_.clear();
  by_name_.clear();
  json_bytes_ = 0;
  latest_reached_ = 0;
}

bool RankIndex::Put(const RankedEntry& ranked, std::string json) {
  if (auto it = by_name_.find(ranked.entry.name); it != by_name_.end()) {
    if (it->second.reached >= ranked.reached) return false;
    Remove(ranked.entry.name);
  }
  Key key{ranked.entry.score, ranked.reached};
  Slot slot{ranked.entry, std::move(json)};
  json_bytes_ += slot.json.size();
  by_rank_.emplace(key, std::move(slot));
  by_name_.emplace(ranked.entry.name, key);
  if (ranked.reached > latest_reached_) latest_reached_ = ranked.reached;
  return true;
}

void RankIndex::Remove(const std::string& name) {
  auto it = by_name_.find(name);
  if (it == by_name_.end()) return;
  auto slot = by_rank_.find(it->second);
  json_bytes_ -= slot->second.json.size();
  by_rank_.erase(slot);
  by_name_.erase(it);
}

void RankIndex::Replace(const Entry& entry) {
  auto it = by_name_.find(entry.name);
  if (it == by_name_.end()) return;
  Slot& slot = by_rank_.at(it->second);
  if (slot.entry.score != entry.score) return;
  json_bytes_ -= slot.json.size();
  slot.entry = entry;
  slot.json = RenderEntryJson(entry);
  json_bytes_ += slot.json.size();
}

void RankIndex::TrimTo(int capacity) {
  if (capacity <= 0) return;
  while (by_rank_.size() > static_cast<std::size_t>(capacity)) Remove(std::prev(by_rank_.end())->second.entry.name);
}

const Entry* RankIndex::Find(const std::string& name) const {
  auto it = by_name_.find(name);
  return it == by_name_.end() ? nullptr : &by_rank_.at(it->second).entry;
}

const Entry* RankIndex::Lowest() const { return by_rank_.empty() ? nullptr : &by_rank_.rbegin()->second.entry; }

std::string RankIndex::Render(bool verifying) const {
  if (by_rank_.empty()) return std::string(verifying ? kVerifyingEmptyBoardJson : kEmptyBoardJson);
  const std::string_view head = verifying ? kVerifyingBoardJsonHead : kBoardJsonHead;
  if (by_rank_.size() == 1) return std::string(head).append(by_rank_.begin()->second.json).append(kBoardJsonTail);
  std::string out;
  out.reserve(head.size() + json_bytes_ + by_rank_.size() + 2 + kBoardJsonTail.size());
  out.append(head).push_back('[');
  bool first = true;
  for (const auto& [key, slot] : by_rank_) {
    if (!first) out.push_back(',');
    first = false;
    out.append(slot.json);
  }
  out.push_back(']');
  out.append(kBoardJsonTail);
  return out;
}

std::vector<Entry> RankIndex::List() const {
  std::vector<Entry> out;
  out.reserve(by_rank_.size());
  for (const auto& [key, slot] : by_rank_) out.push_back(slot.entry);
  return out;
}

}  // namespace qh::lb
