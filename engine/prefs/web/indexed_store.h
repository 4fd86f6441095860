#pragma once
// Settings in the browser: IndexedDB, shared by every tab of the page (its JavaScript side
// is settings_db.js, which reads everything before main runs). Every change is sent at
// once as one transaction applied to what is stored, so a purchase or a grab in one tab
// never overwrites another tab's; what other tabs change comes back into the values here
// with this tab's own changes still in flight applied over it. Changes the browser
// refuses for want of room are kept and tried again.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <string_view>
#include <vector>

#include "engine/prefs/prefs_change.h"

namespace qh::prefs {

class IndexedStore {
 public:
  // kLocked never comes: the page's storage has no lock to wait for.
  enum class OpenResult { kOpened, kReplacedDamaged, kReadOnly, kLocked, kFailed };

  IndexedStore() = default;
  IndexedStore(const IndexedStore&) = delete;
  IndexedStore& operator=(const IndexedStore&) = delete;
  ~IndexedStore() { Close(); }

  // `values` gets what is stored and is kept up to date with other tabs' changes until
  // Close. The file name is not used: a page has one store.
  OpenResult Open(const std::filesystem::path& file, ValueMap& values, bool waitForLock = true);
  void Close();
  bool IsOpen() const { return values_ != nullptr; }

  bool Commit(const std::vector<Step>& steps, const ValueMap& after);
  bool Erase(std::string_view key);
  bool EraseAll();
  void RetryUnsaved() {}  // the page's side retries by itself

  // False while the browser refuses to store changes.
  bool saving() const { return saving_; }
  // Counts the times other tabs' changes (or a refused change) replaced values here.
  std::uint64_t outsideChanges() const { return outsideChanges_; }

  // From settings_db.js.
  void Done(int seq, bool applied);
  void Refreshed(std::string_view json);
  void SetSaving(bool on);

 private:
  struct Pending {
    int seq;
    std::vector<Step> steps;  // empty for an erase
  };
  bool Submit(const std::string& json, std::vector<Step> steps);

  ValueMap* values_ = nullptr;
  std::deque<Pending> pending_;
  bool saving_ = true;
  bool warned_ = false;
  std::uint64_t outsideChanges_ = 0;
};

}  // namespace qh::prefs
