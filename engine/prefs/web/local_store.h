#pragma once
// Settings in the browser: the page's local storage, which outlives a reload and a closed
// tab. One entry per key under "<store name>/", the value tagged with its type ("i:42",
// "s:text"), each write made at once. An entry the store cannot read is reported and left
// where it is, so nothing stored is lost.
#include <deque>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/prefs/prefs_change.h"

namespace qh::prefs {

class LocalStore {
 public:
  // kLocked never comes: the page's storage has no lock to wait for.
  enum class OpenResult { kOpened, kReplacedDamaged, kReadOnly, kLocked, kFailed };

  LocalStore() = default;
  LocalStore(const LocalStore&) = delete;
  LocalStore& operator=(const LocalStore&) = delete;

  // The name of `file`, without folder and extension, names the store: "settings/KEY".
  OpenResult Open(const std::filesystem::path& file, ValueMap& values, bool waitForLock = true);
  void Close();
  bool IsOpen() const { return !prefix_.empty(); }

  // Each writes at once. A change storage refuses (full, locked) is kept and written, in
  // order, before the next change, by RetryUnsaved or at Close; the first refusal is
  // logged, the rest are not. False when the change is only kept.
  bool Put(std::string_view key, const Value& value);
  bool Commit(const std::vector<Step>& steps, const ValueMap& after);
  bool Erase(std::string_view key);
  bool EraseAll();
  // Cheap when nothing is kept; otherwise tries again at most every 250 ms.
  void RetryUnsaved();

  // The stored form of a value, and back; false for a form this store never writes. An
  // integer beyond 32 bits is kept as its text, as the desktop store keeps one.
  static std::string Encode(const Value& value);
  static bool Decode(std::string_view stored, Value& value);

 private:
  struct Change {
    enum class Kind { kPut, kErase, kEraseAll } kind;
    std::string key;
    Value value;
  };
  bool Apply(const Change& change);
  bool Submit(Change change);
  bool Flush();

  std::string prefix_;
  std::deque<Change> unsaved_;
  double lastTry_ = 0;
  bool warned_ = false;
};

}  // namespace qh::prefs
