#include "engine/prefs/player_prefs.h"

#include <chrono>
#include <optional>
#include <unordered_set>
#include <utility>

#include "engine/core/log.h"
#include "engine/prefs/prefs_change.h"
#include "engine/prefs/settings_store.h"
#include "engine/text/utf8.h"

namespace qh {
namespace {

// A change made while the store was locked, made again over what it holds once it opens.
struct Pending {
  enum class Kind { kSteps, kErase, kEraseAll } kind;
  std::vector<prefs::Step> steps;
  std::string key;
};

struct State {
  prefs::SettingsStore store;
  prefs::ValueMap values;
  bool warnedMemoryOnly = false;
  std::unordered_set<std::string> warnedNotWhole;  // keys already reported, once each
  std::filesystem::path lockedFile;  // held locked at Open: tried again until it opens
  std::vector<Pending> pending;      // the run's changes since
  std::chrono::steady_clock::time_point nextTry{};
};

// Built on the first call, so the state exists even for code that runs during static
// initialisation.
State& state() {
  static State s;
  return s;
}

bool CommitSteps(State& s, const std::vector<prefs::Step>& change);
void Replay(State& s, const Pending& p);

// A store found locked at Open is tried again, a few times a second, by every call; once
// it opens, the run's changes are made again over what it holds, in order, so money
// earned meanwhile is added to the stored total rather than written over it.
void OpenOnceFree(State& s) {
  if (s.lockedFile.empty()) return;
  const auto now = std::chrono::steady_clock::now();
  if (now < s.nextTry) return;
  s.nextTry = now + std::chrono::milliseconds(250);
  prefs::ValueMap stored;
  const auto result = s.store.Open(s.lockedFile, stored, false);
  if (result == prefs::SettingsStore::OpenResult::kLocked) return;
  const std::filesystem::path file = std::exchange(s.lockedFile, {});
  const std::vector<Pending> pending = std::exchange(s.pending, {});
  // A store that fails for another reason has said why; the run goes on from memory.
  if (result == prefs::SettingsStore::OpenResult::kFailed) return;
  s.values = std::move(stored);
  s.warnedNotWhole.clear();
  for (const Pending& p : pending) Replay(s, p);
  Debug::Log("PlayerPrefs: settings store '" + file.string() + "' is free again; " + std::to_string(pending.size()) +
             " changes of this run made over what it holds");
}

// Every call starts here: a locked store opens, kept writes go through.
State& Ready() {
  State& s = state();
  OpenOnceFree(s);
  s.store.RetryUnsaved();
  return s;
}

// Called before a change that the file will not get; says so once per closed period.
void NoteMemoryOnly(State& s, std::string_view change) {
  if (s.warnedMemoryOnly || !s.lockedFile.empty()) return;
  s.warnedMemoryOnly = true;
  Debug::LogWarning("PlayerPrefs: no settings store is open; " + std::string(change) +
                    " and later changes are kept in memory only");
}

// Must not be given an integer, on which the second get would throw; callers come here only after
// WholeNumber found none.
const std::string& TextOf(const prefs::Value& value) {
  return std::holds_alternative<std::string>(value) ? std::get<std::string>(value) : std::get<prefs::Foreign>(value).text;
}

std::string Shown(const std::string& text) { return "\"" + text::Shortened(text, 40) + "\""; }

// The old value under a key of its own, so a total counted on from what could be read
// never wipes what was there.
void SetAside(const State& s, const std::string& key, const prefs::Value& old, const std::string& suffix,
              const std::string& why, std::vector<prefs::Step>& steps) {
  std::string aside = key + suffix;
  for (int n = 2; s.values.find(aside) != s.values.end(); ++n) aside = key + suffix + "-" + std::to_string(n);
  Debug::LogWarning("PlayerPrefs: '" + key + "' held " + Shown(TextOf(old)) + ", " + why + "; kept under '" + aside +
                    "' before it is written");
  steps.push_back({prefs::Step::Kind::kSet, aside, std::string(TextOf(old))});
}

// Before a change replaces a value, the value moves to a key of its own when it reads as no
// integer, or as one only by being cut to the 32-bit range.
bool CommitSteps(State& s, const std::vector<prefs::Step>& change) {
  std::vector<prefs::Step> steps;
  for (const prefs::Step& step : change) {
    if (step.kind == prefs::Step::Kind::kSet && !std::holds_alternative<std::int32_t>(step.value)) continue;
    auto it = s.values.find(step.key);
    if (it == s.values.end()) continue;
    bool clamped = false;
    const bool whole = prefs::WholeNumber(it->second, &clamped).has_value();
    if (clamped) SetAside(s, step.key, it->second, ".out-of-range", "beyond the 32-bit range", steps);
    else if (!whole && step.kind != prefs::Step::Kind::kSpendIfAtLeast)
      SetAside(s, step.key, it->second, ".unreadable", "no 32-bit whole number", steps);
  }
  steps.insert(steps.end(), change.begin(), change.end());
  if (!prefs::ApplySteps(steps, s.values)) return false;
  if (!s.store.IsOpen() && s.lockedFile.empty()) NoteMemoryOnly(s, "setting '" + steps.back().key + "'");
  s.store.Commit(steps, s.values);
  return true;
}

void Replay(State& s, const Pending& p) {
  switch (p.kind) {
    case Pending::Kind::kSteps:
      if (!CommitSteps(s, p.steps))
        Debug::LogWarning("PlayerPrefs: a spend made while the store was locked finds too little in it; not made");
      break;
    case Pending::Kind::kErase:
      s.values.erase(p.key);
      s.store.Erase(p.key);
      break;
    case Pending::Kind::kEraseAll:
      s.values.clear();
      s.store.EraseAll();
      break;
  }
}

// The run's changes while the store stayed locked to the end never reach it.
void ForgetPending(State& s) {
  if (!s.pending.empty())
    Debug::LogError("PlayerPrefs: settings store '" + s.lockedFile.string() + "' stayed locked; " +
                    std::to_string(s.pending.size()) + " changes of this run never reached it");
  s.pending.clear();
  s.lockedFile.clear();
}

}  // namespace

bool PlayerPrefs::Open(const std::filesystem::path& file) {
  State& s = state();
  ForgetPending(s);
  if (!s.store.IsOpen() && !s.values.empty()) {
    Debug::LogWarning("PlayerPrefs: " + std::to_string(s.values.size()) +
                      " settings made while no store was open are replaced by the store's contents");
  }
  const auto result = s.store.Open(file, s.values);
  s.warnedMemoryOnly = false;
  s.warnedNotWhole.clear();
  if (result == prefs::SettingsStore::OpenResult::kLocked) {
    s.lockedFile = file;
    s.nextTry = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
  }
  return result == prefs::SettingsStore::OpenResult::kOpened ||
         result == prefs::SettingsStore::OpenResult::kReplacedDamaged;
}

void PlayerPrefs::Close() {
  State& s = state();
  ForgetPending(s);
  s.store.Close();
  s.values.clear();
  s.warnedMemoryOnly = false;
  s.warnedNotWhole.clear();
}

bool PlayerPrefs::IsOpen() { return Ready().store.IsOpen(); }

bool PlayerPrefs::CanSave() { return state().store.IsOpen() && state().store.saving(); }

std::uint64_t PlayerPrefs::OutsideChanges() { return state().store.outsideChanges(); }

std::int32_t PlayerPrefs::GetInt(std::string_view key, std::int32_t defaultValue) {
  State& s = Ready();
  auto it = s.values.find(key);
  if (it == s.values.end()) return defaultValue;
  bool clamped = false;
  if (std::optional<std::int32_t> n = prefs::WholeNumber(it->second, &clamped)) {
    if (clamped && s.warnedNotWhole.insert(std::string(key)).second) {
      Debug::LogWarning("PlayerPrefs: '" + std::string(key) + "' holds " + Shown(TextOf(it->second)) +
                        ", beyond the 32-bit range; read as " + std::to_string(*n) + ", the nearest it can hold");
    }
    return *n;
  }
  if (s.warnedNotWhole.insert(std::string(key)).second) {
    Debug::LogWarning("PlayerPrefs: '" + std::string(key) + "' holds " + Shown(TextOf(it->second)) +
                      ", no 32-bit whole number; read as " + std::to_string(defaultValue) +
                      ", the stored value is kept");
  }
  return defaultValue;
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
  const auto& values = Ready().values;
  auto it = values.find(key);
  if (it == values.end()) return std::string(defaultValue);
  const auto* v = std::get_if<std::string>(&it->second);
  return v ? *v : std::string(defaultValue);
}

bool PlayerPrefs::HasKey(std::string_view key) {
  const auto& values = Ready().values;
  return values.find(key) != values.end();
}

void PlayerPrefs::SetInt(std::string_view key, std::int32_t value) { Commit(PrefsChange().SetInt(key, value)); }

void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
  Commit(PrefsChange().SetString(key, value));
}

bool PlayerPrefs::Commit(const PrefsChange& change) {
  State& s = Ready();
  if (change.steps().empty()) return true;
  if (!CommitSteps(s, change.steps())) return false;
  if (!s.lockedFile.empty()) s.pending.push_back({Pending::Kind::kSteps, change.steps(), {}});
  return true;
}

void PlayerPrefs::DeleteKey(std::string_view key) {
  State& s = Ready();
  if (!s.lockedFile.empty()) s.pending.push_back({Pending::Kind::kErase, {}, std::string(key)});
  auto it = s.values.find(key);
  if (it == s.values.end()) return;
  if (!s.store.IsOpen()) NoteMemoryOnly(s, "deleting '" + std::string(key) + "'");
  s.values.erase(it);
  s.store.Erase(key);
}

void PlayerPrefs::DeleteAll() {
  State& s = Ready();
  if (!s.lockedFile.empty()) s.pending.push_back({Pending::Kind::kEraseAll, {}, {}});
  if (!s.store.IsOpen()) NoteMemoryOnly(s, "deleting all settings");
  s.values.clear();
  s.store.EraseAll();
}

}  // namespace qh
