#include "services/leaderboard/rank_index.h"

#include <algorithm>

namespace qh::lb {

void RankIndex::Clear() {
  by_rank_.clear();
  by_name_.clear();
  json_bytes_ = 0;
}

bool RankIndex::Put(const RankedEntry& ranked, std::string json) {
  Key key{ranked.entry.score, ranked.reached};
  if (auto it = by_name_.find(ranked.entry.name); it != by_name_.end()) {
    if (it->second.score >= ranked.entry.score) return false;
    Remove(ranked.entry.name);
  } else if (capacity_ > 0 && by_rank_.size() >= capacity_) {
    auto lowest = std::prev(by_rank_.end());
    if (!(key < lowest->first)) return false;
    Remove(lowest->second.entry.name);
  }
  Slot slot{ranked.entry, std::move(json)};
  json_bytes_ += slot.json.size();
  by_rank_.emplace(key, std::move(slot));
  by_name_.emplace(ranked.entry.name, key);
  return true;
}

bool RankIndex::Matches(const std::vector<RankedEntry>& ranked) const {
  std::size_t n = capacity_ > 0 ? std::min(ranked.size(), capacity_) : ranked.size();
  if (n != by_rank_.size()) return false;
  auto it = by_rank_.begin();
  for (std::size_t i = 0; i < n; ++i, ++it)
    if (it->first.reached != ranked[i].reached || it->second.entry != ranked[i].entry) return false;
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
