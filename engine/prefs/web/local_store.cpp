/*
 * Keeps settings as entries in the browser's local storage, their names starting with the store's
 * prefix. Open reads those entries into the caller's map, and every later change passes through
 * Submit, which queues it and has Flush write the queue from the front. What storage refuses stays
 * in unsaved_ for a later Submit, RetryUnsaved or Close. prefix_ doubles as the open flag, and the
 * JavaScript helpers turn exceptions into 0 so the C++ side sees a plain failure.
 */
#include "engine/prefs/web/local_store.h"

#include <emscripten/emscripten.h>

#include <charconv>
#include <cstdlib>

#include "engine/core/log.h"

namespace qh::prefs {
namespace {

// Storage can be missing (a locked-down browser) or full; every call says how it went.
// clang-format off
EM_JS(int, qh_storage_usable, (), {
  try {
    const probe = "__quickhands_probe__";
    // A real write is tried because storage can be present and still throw on setItem.
    localStorage.setItem(probe, "1");
    localStorage.removeItem(probe);
    return 1;
  } catch (e) {
    return 0;
  }
});

EM_JS(int, qh_storage_set, (const char* key, const char* value), {
  try {
    localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
    return 1;
  } catch (e) {
    return 0;
  }
});

EM_JS(int, qh_storage_remove_prefix, (const char* prefix, const char* only), {
  try {
    const p = UTF8ToString(prefix);
    // A null `only` means the whole prefix. An empty key still arrives as a non-null pointer, so
    // it removes one entry and not the whole store.
    const k = only ? p + UTF8ToString(only) : null;
    if (k !== null) {
      localStorage.removeItem(k);
      return 1;
    }
    // Names are gathered before anything is removed, because a removal during the index loop could
    // shift the remaining entries and make it skip some.
    const doomed = [];
    for (let i = 0; i < localStorage.length; ++i) {
      const name = localStorage.key(i);
      if (name.startsWith(p)) doomed.push(name);
    }
    doomed.forEach((name) => localStorage.removeItem(name));
    return 1;
  } catch (e) {
    return 0;
  }
});

// Every entry under the prefix as "key\0value\0" pairs, in one malloc'd block (freed by
// the caller); null when storage cannot be read.
EM_JS(char*, qh_storage_dump, (const char* prefix, int* size), {
  try {
    const p = UTF8ToString(prefix);
    const parts = [];
    for (let i = 0; i < localStorage.length; ++i) {
      const name = localStorage.key(i);
      if (name.startsWith(p)) parts.push(name.substring(p.length), localStorage.getItem(name));
    }
    const nul = String.fromCharCode(0);
    const text = parts.length ? parts.join(nul) + nul : "";
    const bytes = lengthBytesUTF8(text) + 1;
    const out = _malloc(bytes);
    stringToUTF8(text, out, bytes);
    // HEAP32 counts in four-byte units, hence the shift. The size leaves out the final terminator:
    // "a" holding "i:1" gives 6 bytes of pairs in a block of 7.
    HEAP32[size >> 2] = bytes - 1;
    return out;
  } catch (e) {
    return 0;
  }
});
// clang-format on

}  // namespace

// The tag keeps the number 42 ("i:42") apart from the text "42" ("s:42").
std::string LocalStore::Encode(const Value& value) {
  if (const auto* i = std::get_if<std::int32_t>(&value)) return "i:" + std::to_string(*i);
  return "s:" + std::get<std::string>(value);
}

bool LocalStore::Decode(std::string_view stored, Value& value) {
  if (stored.starts_with("s:")) {
    value = std::string(stored.substr(2));
    return true;
  }
  if (stored.starts_with("i:")) {
    std::int32_t v = 0;
    const char* first = stored.data() + 2;
    const char* last = stored.data() + stored.size();
    auto [end, ec] = std::from_chars(first, last, v);
    // Must come before the general error test, which would reject it: "i:3000000000" is all digits
    // but too big, so it is kept as the text 3000000000.
    if (ec == std::errc::result_out_of_range && end == last) {
      value = Foreign{std::string(first, last)};
      return true;
    }
    // Turns away "i:" with no digits and "i:12x" with something after them.
    if (ec != std::errc() || end != last || first == last) return false;
    value = v;
    return true;
  }
  return false;
}

LocalStore::OpenResult LocalStore::Open(const std::filesystem::path& file, ValueMap& values, bool) {
  // Comes first so that changes kept by an earlier Open are tried under their old prefix.
  Close();
  values.clear();
  const std::string prefix = file.stem().string() + "/";
  if (!qh_storage_usable()) {
    Debug::LogError("PlayerPrefs: the browser gives this page no local storage; settings last until the page closes");
    return OpenResult::kFailed;
  }
  int size = 0;
  char* dump = qh_storage_dump(prefix.c_str(), &size);
  if (!dump) {
    Debug::LogError("PlayerPrefs: cannot read the browser's local storage; settings last until the page closes");
    return OpenResult::kFailed;
  }
  // The size is passed because the block has zero bytes inside; measured as a C string it would
  // end after the first key.
  const std::string_view all(dump, static_cast<size_t>(size));
  int unreadable = 0;
  for (size_t at = 0; at < all.size();) {
    const size_t keyEnd = all.find('\0', at);
    if (keyEnd == std::string_view::npos) break;
    const size_t valueEnd = all.find('\0', keyEnd + 1);
    if (valueEnd == std::string_view::npos) break;
    const std::string_view key = all.substr(at, keyEnd - at);
    Value v;
    if (Decode(all.substr(keyEnd + 1, valueEnd - keyEnd - 1), v)) {
      values[std::string(key)] = std::move(v);
    } else {
      ++unreadable;
    }
    at = valueEnd + 1;
  }
  // Keys and values were copied into the map above, so no view into the block is needed any more.
  std::free(dump);
  if (unreadable > 0)
    Debug::LogWarning("PlayerPrefs: " + std::to_string(unreadable) +
                      " stored settings are not in a form this game writes; they are left as they are and read as unset");
  // Set only on success, so a failed Open leaves the store closed.
  prefix_ = prefix;
  return OpenResult::kOpened;
}

void LocalStore::Close() {
  if (IsOpen() && !unsaved_.empty() && !Flush())
    Debug::LogError("PlayerPrefs: " + std::to_string(unsaved_.size()) +
                    " changes could not be stored in the browser and are lost with the page");
  // Cleared only after the last Flush, which needs both the queue and prefix_ to write.
  unsaved_.clear();
  prefix_.clear();
  warned_ = false;
}

bool LocalStore::Apply(const Change& c) {
  switch (c.kind) {
    case Change::Kind::kPut: return qh_storage_set((prefix_ + c.key).c_str(), Encode(c.value).c_str()) != 0;
    case Change::Kind::kErase: return qh_storage_remove_prefix(prefix_.c_str(), c.key.c_str()) != 0;
    case Change::Kind::kEraseAll: return qh_storage_remove_prefix(prefix_.c_str(), nullptr) != 0;
  }
  return false;
}

// Writes the kept changes in order; stops at the first refusal.
bool LocalStore::Flush() {
  // Noted on each attempt, so a refused Submit also holds RetryUnsaved back for 250 ms.
  lastTry_ = emscripten_get_now();
  while (!unsaved_.empty()) {
    if (!Apply(unsaved_.front())) return false;
    // Removed only once written. A refused change blocks those behind it, so a put and a later
    // erase of the same key cannot swap.
    unsaved_.pop_front();
  }
  return true;
}

bool LocalStore::Submit(Change change) {
  if (!IsOpen()) return false;
  unsaved_.push_back(std::move(change));
  if (Flush()) return true;
  if (!warned_) {
    warned_ = true;
    Debug::LogError("PlayerPrefs: the browser's storage refuses changes (full or locked); they are kept and "
                    "written when it takes them again");
  }
  return false;
}

bool LocalStore::Put(std::string_view key, const Value& value) {
  return Submit({Change::Kind::kPut, std::string(key), value});
}

// Writes each key's end value from `after` and erases keys missing there; the step's own operation
// is not used. Adding 5 and then 3 to 10 writes 18 twice. `ok` stands last in the && so that a
// refusal does not stop the remaining steps.
bool LocalStore::Commit(const std::vector<Step>& steps, const ValueMap& after) {
  bool ok = true;
  for (const Step& step : steps) {
    auto it = after.find(step.key);
    ok = (it == after.end() ? Erase(step.key) : Put(step.key, it->second)) && ok;
  }
  return ok;
}

bool LocalStore::Erase(std::string_view key) { return Submit({Change::Kind::kErase, std::string(key), {}}); }

bool LocalStore::EraseAll() { return Submit({Change::Kind::kEraseAll, {}, {}}); }

void LocalStore::RetryUnsaved() {
  if (unsaved_.empty() || !IsOpen() || emscripten_get_now() - lastTry_ < 250.0) return;
  // Reset only when the whole queue is written, so the next refusal is logged again.
  if (Flush()) warned_ = false;
}

}  // namespace qh::prefs
