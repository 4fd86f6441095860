#include "engine/prefs/player_prefs.h"

#include "engine/core/log.h"
#include "engine/prefs/settings_store.h"

namespace qh {
namespace {

struct State {
  prefs::SettingsStore store;
  prefs::ValueMap values;
  bool warnedMemoryOnly = false;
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

template <typename T>
void Set(std::string_view key, T&& value) {
  State& s = state();
  if (!s.store.IsOpen()) NoteMemoryOnly(s, "setting '" + std::string(key) + "'");
  auto it = s.values.find(key);
  if (it == s.values.end()) {
    it = s.values.emplace(std::string(key), prefs::Value(std::forward<T>(value))).first;
  } else {
    it->second = std::forward<T>(value);
  }
  s.store.Put(key, it->second);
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
  return result == prefs::SettingsStore::OpenResult::kOpened ||
         result == prefs::SettingsStore::OpenResult::kReplacedDamaged;
}

void PlayerPrefs::Close() {
  State& s = state();
  s.store.Close();
  s.values.clear();
  s.warnedMemoryOnly = false;
}

bool PlayerPrefs::IsOpen() { return state().store.IsOpen(); }

std::int32_t PlayerPrefs::GetInt(std::string_view key, std::int32_t defaultValue) {
  const auto& values = state().values;
  auto it = values.find(key);
  if (it == values.end()) return defaultValue;
  const auto* v = std::get_if<std::int32_t>(&it->second);
  return v ? *v : defaultValue;
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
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

void PlayerPrefs::SetInt(std::string_view key, std::int32_t value) { Set(key, value); }

void PlayerPrefs::SetString(std::string_view key, std::string_view value) { Set(key, std::string(value)); }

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
