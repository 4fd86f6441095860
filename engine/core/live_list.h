#pragma once
// Engine-internal: the live components of one kind in creation order, and the frame loop's
// walk over them. The walk holds each one only while calling it, as its code may create or
// destroy others; the weak handles walked are made again only after the list changed (a
// version counted on every add and remove, so one made where another died is not missed).
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/object.h"

namespace qh {

template <class T>
class LiveList {
 public:
  void Add(T* item) {
    items_.push_back(item);
    ++version_;
  }
  void Remove(T* item) {
    std::erase(items_, item);
    ++version_;
  }
  const std::vector<T*>& items() const { return items_; }

  // Calls fn on every item alive and active when the walk began and still so when its turn
  // comes; items added during the walk wait for the next one.
  template <class F>
  void ForEachLive(F&& fn) {
    if (!snapshot_ || snapshotVersion_ != version_) {
      auto fresh = std::make_shared<std::vector<Known>>();
      fresh->reserve(items_.size());
      for (T* item : items_)
        if (item->alive()) fresh->push_back({item->weak_from_this(), item});
      snapshot_ = std::move(fresh);
      snapshotVersion_ = version_;
    }
    const auto walked = snapshot_;  // kept whole should fn walk this list again
    for (const Known& known : *walked) {
      // Most are asleep: those are passed over without taking a hold on them.
      if (known.weak.expired() || !known.raw->alive() || !known.raw->isActiveAndEnabled()) continue;
      const auto hold = known.weak.lock();
      fn(*known.raw);
    }
  }

 private:
  std::vector<T*> items_;
  std::uint64_t version_ = 0;
  // An item seen through its weak handle; the raw pointer is read only while the handle
  // has not expired (all of this runs on the main thread).
  struct Known {
    std::weak_ptr<Object> weak;
    T* raw;
  };
  std::shared_ptr<const std::vector<Known>> snapshot_;
  std::uint64_t snapshotVersion_ = 0;
};

}  // namespace qh
