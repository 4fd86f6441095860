/*
 * Keeps a caller's ValueMap in step with the settings the page's JavaScript holds. Open copies a
 * snapshot into the map and makes this object the one the page calls back. Each change then goes
 * out as JSON, gets a sequence number and waits in pending_ until Done retires it. Refreshed lays
 * newly read values over the map and replays the waiting steps those values do not yet contain.
 * The exported C functions at the end are the page's way in, and they ignore calls while no store
 * is open.
 */
#include "engine/prefs/web/indexed_store.h"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <limits>
#include <unordered_set>

#include "engine/core/log.h"
#include "engine/text/json.h"

namespace qh::prefs {
namespace {

IndexedStore* current = nullptr;

// clang-format off
// What settings_db.js read before main: {"usable":bool,"saving":bool,"unreadable":n,"values":{...}};
// null when the page has no such script. Malloc'd, freed by the caller.
EM_JS(char*, qh_settings_snapshot, (), {
  const s = Module.qhSettings;
  if (!s) return 0;
  const text = JSON.stringify({ usable: s.usable, saving: s.saving, unreadable: s.unreadable, values: s.values });
  s.values = {};
  const bytes = lengthBytesUTF8(text) + 1;
  const p = _malloc(bytes);
  stringToUTF8(text, p, bytes);
  return p;
});

EM_JS(int, qh_settings_submit, (const char* json), {
  return Module.qhSettings.submit(UTF8ToString(json));
});
// clang-format on

nlohmann::json ToJson(const Value& v) {
  if (const auto* i = std::get_if<std::int32_t>(&v)) return *i;
  if (const auto* t = std::get_if<std::string>(&v)) return *t;
  return nullptr;
}

// A stored value as the game reads it; false for one it never writes.
bool FromJson(const nlohmann::json& j, Value& out) {
  // Text is taken as it is, a whole number only if it fits 32 bits: 2147483647 passes, 2147483648
  // does not.
  if (j.is_string()) {
    out = j.get<std::string>();
    return true;
  }
  if (j.is_number_integer()) {
    const auto n = j.get<std::int64_t>();
    if (n < std::numeric_limits<std::int32_t>::min() || n > std::numeric_limits<std::int32_t>::max()) return false;
    out = static_cast<std::int32_t>(n);
    return true;
  }
  return false;
}

const char* OpName(Step::Kind kind) {
  switch (kind) {
    case Step::Kind::kSet: return "set";
    case Step::Kind::kAdd: return "add";
    case Step::Kind::kSpendIfAtLeast: return "spend";
  }
  return "set";
}

}  // namespace

IndexedStore::OpenResult IndexedStore::Open(const std::filesystem::path&, ValueMap& values, bool) {
  Close();
  values.clear();
  char* raw = qh_settings_snapshot();
  if (!raw) {
    Debug::LogError("PlayerPrefs: the page did not load the settings store; settings last until the page closes");
    return OpenResult::kFailed;
  }
  // A parse failure becomes JSON null, which the object test below turns away like any other wrong
  // shape.
  const nlohmann::json snapshot = text::ParseJson(raw).value_or(nullptr);
  std::free(raw);
  if (!snapshot.is_object()) {
    Debug::LogError("PlayerPrefs: the page's settings could not be read; settings last until the page closes");
    return OpenResult::kFailed;
  }
  // Starts from the page's own count and adds what FromJson turns down here: 1 there and 2 here
  // are logged as 3.
  int unreadable = snapshot.value("unreadable", 0);
  if (snapshot.contains("values") && snapshot["values"].is_object()) {
    for (const auto& [key, stored] : snapshot["values"].items()) {
      Value v;
      if (FromJson(stored, v)) values[key] = std::move(v);
      else ++unreadable;
    }
  }
  if (unreadable > 0)
    Debug::LogWarning("PlayerPrefs: " + std::to_string(unreadable) +
                      " stored settings are not in a form this game writes; they are left as they are and read as unset");
  // The map stays filled but values_ and current stay unset, so IsOpen is false and Submit sends
  // nothing. A missing "usable" counts as false, a missing "saving" below as true.
  if (!snapshot.value("usable", false)) {
    saving_ = false;
    Debug::LogError("PlayerPrefs: the browser gives this page no storage for settings (" +
                    std::to_string(values.size()) + " read from an older save); changes last until the page closes");
    return OpenResult::kReadOnly;
  }
  // The map is borrowed, so it must stay alive until Close.
  values_ = &values;
  current = this;
  SetSaving(snapshot.value("saving", true));
  return OpenResult::kOpened;
}

// Clears current only when it is this object, so closing one store does not cut off another that
// was opened after it.
void IndexedStore::Close() {
  // Changes already sent go on in the page; nothing here can wait for them.
  if (current == this) current = nullptr;
  values_ = nullptr;
  pending_.clear();
  warned_ = false;
}

// False has two meanings: nothing was sent because the store is closed, or the change was sent
// while the browser refuses to store.
bool IndexedStore::Submit(const std::string& json, std::vector<Step> steps) {
  if (!IsOpen()) return false;
  const int seq = qh_settings_submit(json.c_str());
  pending_.push_back({seq, std::move(steps)});
  return saving_;
}

bool IndexedStore::Commit(const std::vector<Step>& steps, const ValueMap&) {
  nlohmann::json list = nlohmann::json::array();
  for (const Step& step : steps)
    list.push_back({{"op", OpName(step.kind)}, {"key", step.key}, {"value", ToJson(step.value)}});
  return Submit(text::DumpJson({{"steps", list}}), steps);
}

bool IndexedStore::Erase(std::string_view key) { return Submit(text::DumpJson({{"erase", std::string(key)}}), {}); }

bool IndexedStore::EraseAll() { return Submit(text::DumpJson({{"clear", true}}), {}); }

// Retires everything up to seq, so with 3, 4 and 5 waiting, Done(4) leaves only 5. A refusal
// changes no values here; those arrive through Refreshed.
void IndexedStore::Done(int seq, bool applied) {
  while (!pending_.empty() && pending_.front().seq <= seq) pending_.pop_front();
  if (!applied)
    Debug::LogWarning("PlayerPrefs: a change was refused: another tab had already spent the money; "
                      "the stored values are read again");
}

// warned_ limits the log to one error per outage: off, off, on gives one error and one recovery
// line.
void IndexedStore::SetSaving(bool on) {
  saving_ = on;
  if (on) {
    if (warned_) Debug::Log("PlayerPrefs: the browser stores changes again");
    warned_ = false;
  } else if (!warned_) {
    warned_ = true;
    Debug::LogError("PlayerPrefs: the browser's storage refuses changes (full?); they are kept and tried again");
  }
}

// The stored values of some keys (or all), read after this tab's changes up to `upTo`:
// they replace ours, and our changes still on their way are applied over them again.
void IndexedStore::Refreshed(std::string_view json) {
  if (!values_) return;
  const nlohmann::json j = text::ParseJson(json).value_or(nullptr);
  if (!j.is_object() || !j.contains("values")) return;
  const bool all = j.value("all", false);
  const int upTo = j.value("upTo", 0);
  std::unordered_set<std::string> keys;
  // A full answer clears the map first, so keys it does not name disappear; a partial one leaves
  // them alone.
  if (all) values_->clear();
  for (const auto& [key, stored] : j["values"].items()) {
    keys.insert(key);
    Value v;
    if (FromJson(stored, v)) values_->insert_or_assign(key, std::move(v));
    else values_->erase(key);
  }
  for (const Pending& p : pending_) {
    // The answer already contains these. With 10 stored and an add of 5 sent as 7, an answer with
    // upTo 7 says 15, and replaying would make it 20.
    if (p.seq <= upTo) continue;
    // After a partial answer, steps on keys it did not replace are skipped, or an add would count
    // twice.
    for (const Step& step : p.steps)
      if (all || keys.count(step.key)) ApplySteps({step}, *values_);
  }
  ++outsideChanges_;
}

}  // namespace qh::prefs

extern "C" {
EMSCRIPTEN_KEEPALIVE void qh_prefs_done(int seq, int applied) {
  if (qh::prefs::current) qh::prefs::current->Done(seq, applied != 0);
}
EMSCRIPTEN_KEEPALIVE void qh_prefs_refreshed(const char* json) {
  if (qh::prefs::current) qh::prefs::current->Refreshed(json);
}
EMSCRIPTEN_KEEPALIVE void qh_prefs_saving(int on) {
  if (qh::prefs::current) qh::prefs::current->SetSaving(on != 0);
}
}
