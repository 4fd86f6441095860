/*
 * Keeps a ranked board in memory with each entry's JSON already rendered, so that building a reply
 * is mostly joining strings. One tree holds the slots in rank order and a second map leads from a
 * name to its key in that tree; the two must change together, since lookups follow the key without
 * checking that it is there. A running total of the JSON sizes lets Render reserve its buffer in
 * one go.
 */
#include "services/leaderboard/rank_index.h"

#include <algorithm>

namespace qh::lb {

void RankIndex::Clear() {
  by_rank_.clear();
  by_name_.clear();
  json_bytes_ = 0;
}

// Returns false when the board stays as it was: the name already has an equal or higher score, or
// the board is full and the new key does not rank ahead of the last. Entries with equal scores
// need different reached values, or they would share one key. *dropped is set only when another
// name is pushed out.
bool RankIndex::Put(const RankedEntry& ranked, std::shared_ptr<const std::string> json,
                    std::optional<Entry>* dropped) {
  Key key{ranked.entry.score, ranked.reached};
  if (auto it = by_name_.find(ranked.entry.name); it != by_name_.end()) {
    if (it->second.score >= ranked.entry.score) return false;
    Remove(ranked.entry.name);
  } else if (capacity_ > 0 && by_rank_.size() >= capacity_) {
    auto lowest = std::prev(by_rank_.end());
    if (!(key < lowest->first)) return false;
    if (dropped) *dropped = lowest->second.entry;
    // The name is copied because Remove destroys the slot that holds it.
    Remove(std::string(lowest->second.entry.name));
  }
  // The size is read before json is moved into the slot.
  json_bytes_ += json->size();
  by_rank_.insert({key, Slot{ranked.entry, std::move(json)}});
  by_name_.emplace(ranked.entry.name, key);
  return true;
}

// Expects the list in rank order and compares only as much as the index can hold: with capacity
// 100, a list of 120 is judged by its first 100.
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
  json_bytes_ -= slot->second.json->size();
  by_rank_.erase(slot);
  by_name_.erase(it);
}

// The pointer leads into the slot, so it must not be kept past a change to the index.
const Entry* RankIndex::Find(const std::string& name) const {
  auto it = by_name_.find(name);
  return it == by_name_.end() ? nullptr : &by_rank_.find(it->second)->second.entry;
}

void RankIndex::Replace(const Entry& entry) {
  auto it = by_name_.find(entry.name);
  if (it == by_name_.end()) return;
  Slot& slot = by_rank_.find(it->second)->second;
  // The score is part of the key, so an entry with another score cannot be swapped in place. The
  // reached value, and so the rank, stays.
  if (slot.entry.score != entry.score) return;
  json_bytes_ -= slot.json->size();
  slot.entry = entry;
  slot.json = std::make_shared<const std::string>(RenderEntryJson(entry));
  json_bytes_ += slot.json->size();
}

const Entry* RankIndex::Lowest() const { return by_rank_.empty() ? nullptr : &std::prev(by_rank_.end())->second.entry; }

std::string RankIndex::Render(bool verifying) const {
  if (by_rank_.empty()) return std::string(verifying ? kVerifyingEmptyBoardJson : kEmptyBoardJson);
  const std::string_view head = verifying ? kVerifyingBoardJsonHead : kBoardJsonHead;
  if (by_rank_.size() == 1) return std::string(head).append(*by_rank_.begin()->second.json).append(kBoardJsonTail);
  std::string out;
  // Three entries need 2 commas and 2 brackets; the count plus 2 reserves 5, enough without
  // growing.
  out.reserve(head.size() + json_bytes_ + by_rank_.size() + 2 + kBoardJsonTail.size());
  out.append(head).push_back('[');
  bool first = true;
  for (const auto& [key, slot] : by_rank_) {
    if (!first) out.push_back(',');
    first = false;
    out.append(*slot.json);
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

// The tree counts the keys ahead of this one, 0 for the first, so 1 is added and 0 is left to mean
// an absent name.
std::size_t RankIndex::RankOf(const std::string& name) const {
  auto it = by_name_.find(name);
  return it == by_name_.end() ? 0 : by_rank_.order_of_key(it->second) + 1;
}

std::optional<std::string> RankIndex::RenderAround(const std::string& name, std::size_t around) const {
  const std::size_t rank = RankOf(name);
  if (rank == 0) return std::nullopt;
  // The comparison keeps the unsigned subtraction from wrapping. On a board of 10 with around 2,
  // rank 1 shows 1 to 3 and rank 9 shows 7 to 10.
  const std::size_t first = rank > around ? rank - around : 1;
  const std::size_t last = std::min(by_rank_.size(), rank + around);
  std::string out(kBoardJsonHead);
  if (first != last) out.push_back('[');
  auto it = by_rank_.find_by_order(first - 1);
  for (std::size_t r = first; r <= last; ++r, ++it) {
    if (r != first) out.push_back(',');
    AppendWithRank(*it->second.json, r, &out);
  }
  if (first != last) out.push_back(']');
  out.append(kBoardJsonTail);
  return out;
}

}  // namespace qh::lb
