#pragma once
// Engine-internal: an open-addressing hash table for the physics' per-frame bookkeeping
// (body indices by object, contacts by body pair). Keys are never `kEmpty`; no erase.
#include <cstdint>
#include <utility>
#include <vector>

namespace qh::physics {

// Scatters every bit of the key.
struct MixHash {
  static std::uint64_t Mix(std::uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return x;
  }
  std::uint64_t operator()(std::uint64_t x) const { return Mix(x); }
};
template <typename Key, typename Value, Key kEmpty, typename Hash = MixHash>
class FlatTable {
 public:
  void Clear(std::size_t expected) {
    std::size_t cap = 16;
    while (cap < expected * 2) cap *= 2;
    slots_.assign(cap, {kEmpty, Value{}});
    size_ = 0;
  }
  // The value for `key`, inserted as `fresh` if absent; second is true when inserted.
  std::pair<Value*, bool> Insert(Key key, Value fresh) {
    if ((size_ + 1) * 2 > slots_.size()) Grow();
    Slot& s = Find(key);
    if (s.key != kEmpty) return {&s.value, false};
    s = {key, fresh};
    ++size_;
    return {&s.value, true};
  }
  // A hint that `key` is wanted soon: a batch of lookups then waits on memory only once.
  void Prefetch(Key key) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[Hash{}(static_cast<std::uint64_t>(key)) & (slots_.size() - 1)]);
  }
  const Value* Get(Key key) const {
    if (slots_.empty()) return nullptr;
    const Slot& s = const_cast<FlatTable*>(this)->Find(key);
    return s.key == kEmpty ? nullptr : &s.value;
  }
  template <typename F>
  void ForEach(F&& f) const {
    for (const Slot& s : slots_)
      if (s.key != kEmpty) f(s.key, s.value);
  }
  std::size_t size() const { return size_; }

 private:
  struct Slot {
    Key key;
    Value value;
  };
  Slot& Find(Key key) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = Hash{}(static_cast<std::uint64_t>(key)) & mask;
    while (slots_[i].key != kEmpty && slots_[i].key != key) i = (i + 1) & mask;
    return slots_[i];
  }
  void Grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? 16 : old.size() * 2, {kEmpty, Value{}});
    size_ = 0;
    for (const Slot& s : old)
      if (s.key != kEmpty) Insert(s.key, s.value);
  }
  std::vector<Slot> slots_;
  std::size_t size_ = 0;
};

}  // namespace qh::physics
