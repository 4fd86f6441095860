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
#include "engine/text/json.h"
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
std::int64_t lastSerial = 0;

std::vector<Entry> Load() {
  std::vector<Entry> out;
  const std::string text = qh::PlayerPrefs::GetString(PrefsKeys::PendingHighScores, "");
  if (text.empty()) return out;
  std::string why;
  std::optional<nlohmann::json> doc = qh::text::ParseJson(text, &why);
  bool good = doc && doc->is_array();
  if (good) {
    for (const auto& item : *doc) {
      if (!item.is_object() || !item.contains("name") || !item["name"].is_string() || !item.contains("score") ||
          !item["score"].is_number_integer() || !item.contains("country") || !item["country"].is_number_integer()) {
        good = false;
        why = "an entry lacks its name, score or country";
        break;
      }
      Entry e;
      e.user.userName = item["name"].get<std::string>();
      e.user.score = item["score"].get<std::int32_t>();
      e.user.countryIndex = item["country"].get<std::int32_t>();
      e.serial = item.value("serial", std::int64_t{0});
      e.failures = item.value("failures", std::int32_t{0});
      out.push_back(std::move(e));
    }
  }
  if (!good) {
    // Kept aside, not thrown away: someone can still read the placements out of it.
    qh::Debug::LogError("Pending leaderboard adds unreadable (" + why + "); set aside under " +
                        std::string(PrefsKeys::PendingHighScoresDamaged));
    qh::PlayerPrefs::SetString(PrefsKeys::PendingHighScoresDamaged, text);
    qh::PlayerPrefs::DeleteKey(PrefsKeys::PendingHighScores);
    out.clear();
  }
  for (const auto& e : out) lastSerial = std::max(lastSerial, e.serial);
  return out;
}

void Save(const std::vector<Entry>& entries) {
  if (entries.empty()) {
    qh::PlayerPrefs::DeleteKey(PrefsKeys::PendingHighScores);
    return;
  }
  nlohmann::json doc = nlohmann::json::array();
  for (const auto& e : entries)
    doc.push_back({{"name", e.user.userName},
                   {"score", e.user.score},
                   {"country", e.user.countryIndex},
                   {"serial", e.serial},
                   {"failures", e.failures}});
  qh::PlayerPrefs::SetString(PrefsKeys::PendingHighScores, doc.dump());
}

// Removes the stored add of this name, but only the one that was sent: a newer add of
// the same name that came in meanwhile stays.
void Drop(const std::string& name, std::int64_t serial) {
  std::vector<Entry> entries = Load();
  auto it = std::find_if(entries.begin(), entries.end(),
                         [&](const Entry& e) { return e.user.userName == name && e.serial == serial; });
  if (it == entries.end()) return;
  entries.erase(it);
  Save(entries);
  auto plan = Plans().find(name);
  if (plan != Plans().end() && plan->second.serial == serial) Plans().erase(plan);
}

void Failed(const std::string& name, std::int64_t serial) {
  std::vector<Entry> entries = Load();
  auto it = std::find_if(entries.begin(), entries.end(),
                         [&](const Entry& e) { return e.user.userName == name && e.serial == serial; });
  if (it == entries.end()) return;
  it->failures += 1;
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

void StartSending(qh::Behaviour& owner, const Entry& e, qh::Routine routine) {
  const double now = qh::Time::timeAsDouble();
  Plan plan{e.serial, std::numeric_limits<double>::infinity(), now, {}};
  Plans()[e.user.userName] = plan;
  qh::RoutineHandle handle = owner.StartCoroutine(std::move(routine));
  // The routine may already be over (no address: it fails before its first wait).
  auto it = Plans().find(e.user.userName);
  if (it != Plans().end() && it->second.serial == e.serial && std::isinf(it->second.dueAt))
    it->second.sending = handle;
}

}  // namespace

float PendingHighScores::PauseAfter(std::int32_t failures) {
  float pause = 2.0f;
  for (std::int32_t i = 1; i < failures && pause < 120.0f; ++i) pause *= 2.0f;
  return std::min(pause, 120.0f);
}

qh::Routine PendingHighScores::Send(Entry entry) {
  const std::string name = entry.user.userName;
  if (LeaderBoardManager::url.empty()) {
    qh::Debug::LogError("Leaderboard add not sent: no leaderboard address");
    Failed(name, entry.serial);
    co_return;
  }
  const std::shared_ptr<qh::HttpRequest> request = qh::Http::Get(LeaderBoardManager::AddAddress(entry.user));
  co_await request;
  const long status = request->status();
  if (!request->isNetworkError() && status >= 400 && status < 500) {
    qh::Debug::LogError("Leaderboard add for " + name + " refused and dropped: " + request->error() + " " +
                        Trimmed(request->text()));
    Drop(name, entry.serial);
    co_return;
  }
  if (!request->isNetworkError() && request->error().empty() && status >= 200 && status < 300 &&
      Trimmed(request->text()) == "OK") {
    qh::Debug::Log("Leaderboard add: OK");
    Drop(name, entry.serial);
    co_return;
  }
  std::string why = request->isNetworkError() || !request->error().empty()
                        ? (request->error().empty() ? std::string("network error") : request->error())
                        : "unexpected reply \"" + Trimmed(request->text()).substr(0, 80) + "\"";
  qh::Debug::LogError("Leaderboard add failed: " + why);
  Failed(name, entry.serial);
}

void PendingHighScores::Submit(qh::Behaviour& owner, const UserData& user) {
  std::vector<Entry> entries = Load();
  std::erase_if(entries, [&](const Entry& e) { return e.user.userName == user.userName; });
  Entry e;
  e.user = user;
  e.serial = ++lastSerial;
  entries.push_back(e);
  Save(entries);
  StartSending(owner, e, Send(e));
}

void PendingHighScores::Retry(qh::Behaviour& owner) {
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
    StartSending(owner, e, Send(e));
  }
}

std::vector<PendingHighScores::Entry> PendingHighScores::Pending() { return Load(); }

void PendingHighScores::ForgetSchedule() { Plans().clear(); }
