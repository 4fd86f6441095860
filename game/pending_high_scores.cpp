#include "game/pending_high_scores.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/net/http.h"
#include "engine/prefs/player_prefs.h"
#include "engine/text/base64.h"
#include "engine/text/json.h"
#include "engine/text/utf8.h"
#include "game/game_replays.h"
#include "leaderboard/leader_board_manager.h"
#include "profile/prefs_keys.h"

namespace {

using Entry = PendingHighScores::Entry;

// This run's plan for each stored add, by name. Not stored: a new run sends everything.
struct Plan {
  std::int64_t serial = 0;
  double dueAt = 0.0;
  double plannedAt = 0.0;
  qh::RoutineHandle sending;
};
std::map<std::string, Plan>& Plans() {
  static std::map<std::string, Plan> plans;
  return plans;
}
// The one resend on its way, so a long list is not sent all at once.
qh::RoutineHandle& Resending() {
  static qh::RoutineHandle handle;
  return handle;
}
std::int64_t lastSerial = 0;

bool IsInt32(const nlohmann::json& v) {
  if (!v.is_number_integer()) return false;
  if (v.is_number_unsigned()) return v.get<std::uint64_t>() <= std::numeric_limits<std::int32_t>::max();
  const std::int64_t i = v.get<std::int64_t>();
  return i >= std::numeric_limits<std::int32_t>::min() && i <= std::numeric_limits<std::int32_t>::max();
}

// Reads one stored entry; a member of the wrong type makes the whole list damaged.
bool ReadEntry(const nlohmann::json& item, Entry& e) {
  if (!item.is_object()) return false;
  const nlohmann::json* name = qh::text::Member(item, "name");
  const nlohmann::json* score = qh::text::Member(item, "score");
  const nlohmann::json* country = qh::text::Member(item, "country");
  if (!name || !name->is_string() || !score || !IsInt32(*score) || !country || !IsInt32(*country)) return false;
  e.user.userName = name->get<std::string>();
  e.user.score = score->get<std::int32_t>();
  e.user.countryIndex = country->get<std::int32_t>();
  if (const nlohmann::json* serial = qh::text::Member(item, "serial")) {
    if (!serial->is_number_integer()) return false;
    e.serial = serial->get<std::int64_t>();
  }
  if (const nlohmann::json* failures = qh::text::Member(item, "failures")) {
    if (!IsInt32(*failures)) return false;
    e.failures = std::max(0, failures->get<std::int32_t>());
  }
  if (const nlohmann::json* replay = qh::text::Member(item, "replay")) {
    if (!replay->is_string()) return false;
    std::optional<std::string> bytes = qh::text::Base64Decode(replay->get<std::string>());
    if (!bytes) return false;
    e.replay = std::move(*bytes);
  }
  return true;
}

// Replays within their budget: the lowest scores' go first.
void TrimReplays(std::vector<Entry>& entries) {
  std::size_t total = 0;
  for (const auto& e : entries) total += e.replay.size();
  while (total > PendingHighScores::kMaxReplayBytes) {
    Entry* lowest = nullptr;
    for (auto& e : entries)
      if (!e.replay.empty() && (!lowest || e.user.score < lowest->user.score)) lowest = &e;
    if (!lowest) break;
    qh::Debug::Log("Leaderboard add for " + lowest->user.userName + " goes without its replay: stored replays are full");
    total -= lowest->replay.size();
    lowest->replay.clear();
  }
}

void SetAside(const std::string& text, const std::string& why) {
  // Kept aside, not thrown away: someone can still read the placements out of it. An
  // earlier damaged value stays in front of this one.
  qh::Debug::LogError("Pending leaderboard adds unreadable (" + why + "); set aside under " +
                      std::string(PrefsKeys::PendingHighScoresDamaged));
  const std::string before = qh::PlayerPrefs::GetString(PrefsKeys::PendingHighScoresDamaged, "");
  qh::PlayerPrefs::SetString(PrefsKeys::PendingHighScoresDamaged, before.empty() ? text : before + "\n" + text);
  qh::PlayerPrefs::DeleteKey(PrefsKeys::PendingHighScores);
}

std::vector<Entry> Load() {
  std::vector<Entry> out;
  const std::string text = qh::PlayerPrefs::GetString(PrefsKeys::PendingHighScores, "");
  if (text.empty()) return out;
  std::string why;
  std::optional<nlohmann::json> doc = qh::text::ParseJson(text, &why);
  if (!doc || !doc->is_array()) {
    SetAside(text, doc ? std::string("not a list") : why);
    return {};
  }
  for (const auto& item : *doc) {
    Entry e;
    if (!ReadEntry(item, e)) {
      SetAside(text, "entry " + std::to_string(out.size()) + " has a missing or ill-typed member");
      return {};
    }
    out.push_back(std::move(e));
  }
  for (const auto& e : out) lastSerial = std::max(lastSerial, e.serial);
  return out;
}

void Save(std::vector<Entry>& entries) {
  if (entries.empty()) {
    qh::PlayerPrefs::DeleteKey(PrefsKeys::PendingHighScores);
    return;
  }
  TrimReplays(entries);
  nlohmann::json doc = nlohmann::json::array();
  for (const auto& e : entries) {
    nlohmann::json item = {{"name", e.user.userName},
                           {"score", e.user.score},
                           {"country", e.user.countryIndex},
                           {"serial", e.serial},
                           {"failures", e.failures}};
    if (!e.replay.empty()) item["replay"] = qh::text::Base64Encode(e.replay);
    doc.push_back(std::move(item));
  }
  qh::PlayerPrefs::SetString(PrefsKeys::PendingHighScores, qh::text::DumpJson(doc));
}

std::vector<Entry>::iterator FindSent(std::vector<Entry>& entries, const std::string& name, std::int64_t serial) {
  return std::find_if(entries.begin(), entries.end(),
                      [&](const Entry& e) { return e.user.userName == name && e.serial == serial; });
}

// Removes the stored add of this name, but only the one that was sent: a newer add of
// the same name that came in meanwhile stays.
void Drop(const std::string& name, std::int64_t serial) {
  std::vector<Entry> entries = Load();
  auto it = FindSent(entries, name, serial);
  if (it == entries.end()) return;
  entries.erase(it);
  Save(entries);
  auto plan = Plans().find(name);
  if (plan != Plans().end() && plan->second.serial == serial) Plans().erase(plan);
}

// The add goes on without its replay.
void ForgetReplay(const std::string& name, std::int64_t serial) {
  std::vector<Entry> entries = Load();
  auto it = FindSent(entries, name, serial);
  if (it == entries.end() || it->replay.empty()) return;
  it->replay.clear();
  Save(entries);
}

void Failed(const std::string& name, std::int64_t serial) {
  std::vector<Entry> entries = Load();
  auto it = FindSent(entries, name, serial);
  if (it == entries.end()) return;
  if (it->failures < std::numeric_limits<std::int32_t>::max()) it->failures += 1;
  const float pause = PendingHighScores::PauseAfter(it->failures);
  Save(entries);
  const double now = qh::Time::timeAsDouble();
  Plans()[name] = Plan{serial, now + pause, now, {}};
  qh::Debug::Log("Leaderboard add for " + name + " kept; next try in " + std::to_string(static_cast<int>(pause)) +
                 " s");
}

std::string Trimmed(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

qh::RoutineHandle StartSending(qh::Behaviour& owner, const Entry& e, qh::Routine routine) {
  const double now = qh::Time::timeAsDouble();
  Plans()[e.user.userName] = Plan{e.serial, std::numeric_limits<double>::infinity(), now, {}};
  qh::RoutineHandle handle = owner.StartCoroutine(std::move(routine));
  // The routine may already be over (no address: it fails before its first wait).
  auto it = Plans().find(e.user.userName);
  if (it != Plans().end() && it->second.serial == e.serial && std::isinf(it->second.dueAt))
    it->second.sending = handle;
  return handle;
}

// A time-out or throttling says "later", like a server in trouble.
bool WorthAnotherTry(long status) { return status == 408 || status == 429 || status >= 500; }

}  // namespace

float PendingHighScores::PauseAfter(std::int32_t failures) {
  float pause = 2.0f;
  for (std::int32_t i = 1; i < failures && pause < 120.0f; ++i) pause *= 2.0f;
  return std::min(pause, 120.0f);
}

qh::Routine PendingHighScores::Send(Entry entry, Taken taken) {
  const std::string name = entry.user.userName;
  if (LeaderBoardManager::url.empty()) {
    qh::Debug::LogError("Leaderboard add not sent: no leaderboard address");
    Failed(name, entry.serial);
    co_return;
  }
  // With its replay to a board that checks them, the add proves its score.
  const bool verified = !entry.replay.empty() && LeaderBoardManager::boardVerifies;
  const std::shared_ptr<qh::HttpRequest> request =
      verified ? qh::Http::Post(LeaderBoardManager::VerifiedAddAddress(entry.user), entry.replay)
               : qh::Http::Get(LeaderBoardManager::AddAddress(entry.user));
  co_await request;
  const long status = request->status();
  const bool answered = !request->isNetworkError() && status > 0;
  const std::string body = Trimmed(request->text()).substr(0, 80);
  if (verified && answered && status >= 400 && status < 500 && !WorthAnotherTry(status)) {
    // The board would not take the proof (a build whose replays it cannot reproduce, say):
    // the score still goes, as a plain add, which a board of verified scores only refuses.
    qh::Debug::LogError("Leaderboard verified add for " + name + " refused (" + body + "); sent as a plain add");
    ForgetReplay(name, entry.serial);
    entry.replay.clear();
    const std::shared_ptr<qh::HttpRequest> plain = qh::Http::Get(LeaderBoardManager::AddAddress(entry.user));
    co_await plain;
    co_await Answered(std::move(entry), plain, false, std::move(taken));
    co_return;
  }
  co_await Answered(std::move(entry), request, verified, std::move(taken));
}

qh::Routine PendingHighScores::Answered(Entry entry, std::shared_ptr<qh::HttpRequest> request, bool verified,
                                        Taken taken) {
  const std::string name = entry.user.userName;
  const long status = request->status();
  const bool answered = !request->isNetworkError() && status > 0;
  const std::string body = Trimmed(request->text()).substr(0, 80);
  if (answered && status >= 400 && status < 500 && !WorthAnotherTry(status)) {
    qh::Debug::LogError("Leaderboard add for " + name + " refused and dropped: " + request->error() + " " + body);
    Drop(name, entry.serial);
    co_return;
  }
  if (answered && request->error().empty() && status >= 200 && status < 300) {
    if (body == "OK") {
      qh::Debug::Log(verified ? "Leaderboard verified add: OK" : "Leaderboard add: OK");
      if (taken) taken();
    } else {
      // A service that answers but does not say it took the add will not take it later.
      qh::Debug::LogError("Leaderboard add for " + name + " refused and dropped: unexpected reply \"" + body + "\"");
    }
    Drop(name, entry.serial);
    co_return;
  }
  std::string why = request->isNetworkError() || !request->error().empty()
                        ? (request->error().empty() ? std::string("network error") : request->error())
                        : "unexpected reply \"" + body + "\"";
  qh::Debug::LogError("Leaderboard add failed: " + why);
  Failed(name, entry.serial);
}

void PendingHighScores::Submit(qh::Behaviour& owner, const UserData& user, Taken taken) {
  std::vector<Entry> entries = Load();
  Entry fresh;
  fresh.user = user;
  // The replay of the game this score comes from, if that game can be verified.
  if (const GameReplays::Finished* game = GameReplays::Latest(); game && game->score == user.score)
    fresh.replay = game->bytes;
  // Stored and matched as the service will hold it: a name from a damaged store may not
  // be UTF-8.
  fresh.user.userName = qh::text::ToValidUtf8(user.userName);
  fresh.serial = ++lastSerial;
  auto same = std::find_if(entries.begin(), entries.end(),
                           [&](const Entry& e) { return e.user.userName == fresh.user.userName; });
  if (same != entries.end() && same->user.score >= user.score) {
    // The service would keep the higher one anyway; this one is sent but not stored.
    qh::Debug::Log("Leaderboard add for " + fresh.user.userName + ": a pending add of " + std::to_string(same->user.score) +
                   " stays in its place");
    owner.StartCoroutine(Send(fresh, std::move(taken)));
    return;
  }
  if (same != entries.end()) entries.erase(same);
  entries.push_back(fresh);
  bool stored = true;
  if (entries.size() > kMaxPending) {
    // The lowest score goes; among equals the newest, which ranks below on the board.
    auto lowest = std::min_element(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
      return a.user.score != b.user.score ? a.user.score < b.user.score : a.serial > b.serial;
    });
    qh::Debug::LogError("Pending leaderboard adds full (" + std::to_string(kMaxPending) + "): dropped " +
                        lowest->user.userName + " " + std::to_string(lowest->user.score));
    stored = lowest->serial != fresh.serial;
    const std::string droppedName = lowest->user.userName;
    entries.erase(lowest);
    if (stored) Plans().erase(droppedName);
  }
  Save(entries);
  if (stored) {
    StartSending(owner, fresh, Send(fresh, std::move(taken)));
  } else {
    owner.StartCoroutine(Send(fresh, std::move(taken)));
  }
}

void PendingHighScores::Retry(qh::Behaviour& owner) {
  if (Resending() && qh::Routines::IsRunning(Resending())) return;
  const double now = qh::Time::timeAsDouble();
  for (const Entry& e : Load()) {
    auto it = Plans().find(e.user.userName);
    if (it != Plans().end() && it->second.serial == e.serial) {
      const Plan& plan = it->second;
      const bool clockWentBack = now < plan.plannedAt;  // a new run or a test's fresh clock
      if (!clockWentBack) {
        if (plan.sending && qh::Routines::IsRunning(plan.sending)) continue;
        if (now < plan.dueAt && !std::isinf(plan.dueAt)) continue;
      }
    }
    Resending() = StartSending(owner, e, Send(e));
    return;
  }
}

std::vector<PendingHighScores::Entry> PendingHighScores::Pending() { return Load(); }

void PendingHighScores::ForgetSchedule() {
  Plans().clear();
  Resending() = {};
}
