#include "engine/prefs/player_prefs.h"

#include <optional>
#include <unordered_set>

#include "engine/core/log.h"
#include "engine/prefs/prefs_change.h"
#include "engine/prefs/settings_store.h"

namespace qh {
namespace {

struct State {
  prefs::SettingsStore store;
  prefs::ValueMap values;
  bool warnedMemoryOnly = false;
  std::unordered_set<std::string> warnedNotWhole;  // keys already reported, once each
};

State& state() {
  static State s;
  return s;
}

// Called before a change that the file will not get; says so once per closed period.
void NoteMemoryOnly(State& s, std::string_view change) {
  if (s.warnedMemoryOnly) return;
  s.warnedMemoryOnly = true;
  Debug::LogWarning("PlayerPrefs: no settings store is open; " + std::string(change) +
                    " and later changes are kept in memory only");
}

const std::string& TextOf(const prefs::Value& value) {
  return std::holds_alternative<std::string>(value) ? std::get<std::string>(value) : std::get<prefs::Foreign>(value).text;
}

std::string Shown(const std::string& text) { return "\"" + (text.size() > 40 ? text.substr(0, 40) + "..." : text) + "\""; }

// Before an integer replaces a value that reads as no integer, the old value moves to a
// key of its own, so a total counted on from the default never wipes what was there.
void SetAsideUnreadable(const State& s, const std::string& key, const prefs::Value& old,
                        std::vector<prefs::Step>& steps) {
  std::string aside = key + ".unreadable";
  for (int n = 2; s.values.find(aside) != s.values.end(); ++n) aside = key + ".unreadable-" + std::to_string(n);
  Debug::LogWarning("PlayerPrefs: '" + key + "' held " + Shown(TextOf(old)) +
                    ", no 32-bit whole number; kept under '" + aside + "' before it is written");
  steps.push_back({prefs::Step::Kind::kSet, aside, std::string(TextOf(old))});
}

}  // namespace

bool PlayerPrefs::Open(const std::filesystem::path& file) {
  State& s = state();
  if (!s.store.IsOpen() && !s.values.empty()) {
    Debug::LogWarning("PlayerPrefs: " + std::to_string(s.values.size()) +
                      " settings made while no store was open are replaced by the store's contents");
  }
  const auto result = s.store.Open(file, s.values);
  s.warnedMemoryOnly = false;
  s.warnedNotWhole.clear();
  return result == prefs::SettingsStore::OpenResult::kOpened ||
         result == prefs::SettingsStore::OpenResult::kReplacedDamaged;
}

void PlayerPrefs::Close() {
  State& s = state();
  s.store.Close();
  s.values.clear();
  s.warnedMemoryOnly = false;
  s.warnedNotWhole.clear();
}

bool PlayerPrefs::IsOpen() { return state().store.IsOpen(); }

std::int32_t PlayerPrefs::GetInt(std::string_view key, std::int32_t defaultValue) {
  State& s = state();
  s.store.RetryUnsaved();
  auto it = s.values.find(key);
  if (it == s.values.end()) return defaultValue;
  if (std::optional<std::int32_t> n = prefs::WholeNumber(it->second)) return *n;
  if (s.warnedNotWhole.insert(std::string(key)).second) {
    Debug::LogWarning("PlayerPrefs: '" + std::string(key) + "' holds " + Shown(TextOf(it->second)) +
                      ", no 32-bit whole number; read as " + std::to_string(defaultValue) +
                      ", the stored value is kept");
  }
  return defaultValue;
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
  state().store.RetryUnsaved();
  const auto& values = state().values;
  auto it = values.find(key);
  if (it == values.end()) return std::string(defaultValue);
  const auto* v = std::get_if<std::string>(&it->second);
  return v ? *v : std::string(defaultValue);
}

bool PlayerPrefs::HasKey(std::string_view key) {
  const auto& values = state().values;
  return values.find(key) != values.end();
}

void PlayerPrefs::SetInt(std::string_view key, std::int32_t value) { Commit(PrefsChange().SetInt(key, value)); }

void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
  Commit(PrefsChange().SetString(key, value));
}

bool PlayerPrefs::Commit(const PrefsChange& change) {
  State& s = state();
  if (change.steps().empty()) return true;
  std::vector<prefs::Step> steps;
  for (const prefs::Step& step : change.steps()) {
    if (step.kind == prefs::Step::Kind::kSet && !std::holds_alternative<std::int32_t>(step.value)) continue;
    auto it = s.values.find(step.key);
    if (it != s.values.end() && !prefs::WholeNumber(it->second) && step.kind != prefs::Step::Kind::kSpendIfAtLeast)
      SetAsideUnreadable(s, step.key, it->second, steps);
  }
  steps.insert(steps.end(), change.steps().begin(), change.steps().end());
  if (!prefs::ApplySteps(steps, s.values)) return false;
  if (!s.store.IsOpen()) NoteMemoryOnly(s, "setting '" + steps.back().key + "'");
  s.store.Commit(steps, s.values);
  return true;
}

void PlayerPrefs::DeleteKey(std::string_view key) {
  State& s = state();
  auto it = s.values.find(key);
  if (it == s.values.end()) return;
  if (!s.store.IsOpen()) NoteMemoryOnly(s, "deleting '" + std::string(key) + "'");
  s.values.erase(it);
  s.store.Erase(key);
}

void PlayerPrefs::DeleteAll() {
  State& s = state();
  if (!s.store.IsOpen()) NoteMemoryOnly(s, "deleting all settings");
  s.values.clear();
  s.store.EraseAll();
}

}  // namespace qh
