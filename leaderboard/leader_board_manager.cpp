/*
 * Builds the leaderboard service's addresses, sends the requests and turns the JSON replies into
 * UserData records. LoadSettings fills the shared url and the two codes that the address builders
 * append to; while url is empty the three routines log an error and send nothing. A routine sends
 * a GET, suspends until the request ends and passes a good reply on: GetHighScore to ReadEntries,
 * and GetPlace to ReadPlace, which leans on ReadEntries for the checking. The list of a fetch is
 * also left in userDatasList.
 */
#include "leaderboard/leader_board_manager.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/assets/data_folder.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/net/http.h"
#include "engine/text/json.h"
#include "engine/text/number.h"
#include "engine/text/utf8.h"
#include "services/leaderboard/codes.h"

namespace {

bool Failed(const qh::HttpRequest& request) { return !request.error().empty() || request.isNetworkError(); }

std::string ErrorText(const qh::HttpRequest& request) {
  return request.error().empty() ? std::string("network error") : request.error();
}

// name, score, seconds of one entry object; seconds carries the country index.
bool ReadEntry(const nlohmann::json& entry, std::size_t index, UserData& out, std::string* error) {
  auto fail = [&](const char* member, const std::string& why) {
    if (error) *error = "entry " + std::to_string(index) + ": \"" + member + "\" " + why;
    return false;
  };
  auto text = [&](const char* member, std::string& value) {
    const nlohmann::json* v = qh::text::Member(entry, member);
    if (!v) return fail(member, entry.is_object() ? "is missing" : "is missing (the entry is not an object)");
    std::optional<std::string> form = qh::text::TextForm(*v);
    if (!form) return fail(member, "holds " + std::string(v->type_name()) + ", not a value");
    value = std::move(*form);
    return true;
  };
  auto integer = [&](const char* member, std::int32_t& value) {
    std::string t;
    if (!text(member, t)) return false;
    if (!qh::text::ParseInt32(t, value)) return fail(member, "is not a 32-bit integer: \"" + t + "\"");
    return true;
  };
  // The && stops at the first bad member, so *error names that one. By then out may be partly
  // filled, which is why ReadEntries pushes a record only after true.
  if (!(text("name", out.userName) && integer("score", out.score) && integer("seconds", out.countryIndex))) return false;
  // Optional, unlike the three above: a missing member, or a text other than "1", means not
  // verified and is no error.
  const nlohmann::json* verified = qh::text::Member(entry, "verified");
  out.verified = verified && qh::text::TextForm(*verified) == std::optional<std::string>("1");
  return true;
}

// A variable set to nothing counts as unset, so the settings file gets its turn.
std::optional<std::string> EnvValue(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !*v) return std::nullopt;
  return std::string(v);
}

// A code goes into the address as one path segment, so it must be URL-safe.
bool UsableCode(const std::string& code, const std::string& what, const std::string& source) {
  std::string why = qh::lb::CheckCodeForm(code);
  if (why.empty()) return true;
  qh::Debug::LogError("Leaderboard: ignoring the " + what + " from " + source + ": it " + why);
  return false;
}

}  // namespace

std::string LeaderBoardManager::AddAddress(const UserData& userData) {
  // A name read from a damaged store may not be UTF-8; the service refuses such bytes.
  return url + prvateCode + "/add/" + qh::Http::EscapeURL(qh::text::ToValidUtf8(userData.userName)) + "/" + std::to_string(userData.score) +
         "/" + std::to_string(userData.countryIndex);
}

// Carries no score, unlike AddAddress, and goes under the public code.
std::string LeaderBoardManager::VerifiedAddAddress(const UserData& userData) {
  return url + publicCode + "/add-verified/" + qh::Http::EscapeURL(qh::text::ToValidUtf8(userData.userName)) + "/" +
         std::to_string(userData.countryIndex);
}

std::string RankText(std::int32_t rank) {
  std::string digits = std::to_string(rank);
  const int first = digits[0] == '-' ? 1 : 0;
  // Sets commas from the right and stops at the sign: 1234567 becomes 1234,567 and then 1,234,567,
  // while for -123 at equals first and nothing is inserted.
  for (int at = static_cast<int>(digits.size()) - 3; at > first; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
  return "#" + digits;
}

std::string BoardQuery::Text() const {
  std::string text;
  if (thisWeek) text = "span=week";
  // Tests whether a country is set, not its value, so country 0 is sent too. With both parts the
  // result is ?span=week&country=7.
  if (country) text += (text.empty() ? "" : "&") + std::string("country=") + std::to_string(*country);
  return text.empty() ? text : "?" + text;
}

// The callback and the query are taken by value because the routine outlives the call that made
// it; a reference could dangle across the co_await.
qh::Routine LeaderBoardManager::GetHighScore(HighScoreCallBack callBack, BoardQuery query) {
  // Without an address the code alone would be taken for a host name and looked up.
  if (url.empty()) {
    qh::Debug::LogError("Leaderboard fetch not sent: no leaderboard address");
    co_return;
  }
  const std::shared_ptr<qh::HttpRequest> request = qh::Http::Get(url + publicCode + "/json" + query.Text());
  co_await request;
  if (Failed(*request)) {
    qh::Debug::LogError("Leaderboard fetch failed: " + ErrorText(*request));
    co_return;
  }
  // Replaced before reading, so a reply that breaks off leaves what it held so far.
  auto list = std::make_shared<UserDataList>();
  userDatasList = list;
  std::string error;
  bool verifies = false;
  const bool read = ReadEntries(request->text(), *list, &error, &verifies);
  // The local flag starts false, so a reply without the "verify" member clears a true left by an
  // earlier fetch.
  boardVerifies = verifies;
  if (!read) {
    qh::Debug::LogError("Leaderboard reply unreadable: " + error);
    co_return;
  }
  if (callBack) callBack(list);
}

qh::Routine LeaderBoardManager::GetPlace(std::string name, BoardQuery query, PlaceCallBack callBack) {
  if (url.empty()) {
    qh::Debug::LogError("Leaderboard place not asked: no leaderboard address");
    co_return;
  }
  const std::shared_ptr<qh::HttpRequest> request = qh::Http::Get(
      url + publicCode + "/rank/" + qh::Http::EscapeURL(qh::text::ToValidUtf8(name)) + query.Text());
  co_await request;
  Place place;
  // A 404 is the service's answer that the name is not on the board, so it is caught before Failed
  // can treat it as an error. The place is still the default one, with rank 0.
  if (request->status() == 404 && !request->isNetworkError()) {
    if (callBack) callBack(place);
    co_return;
  }
  if (Failed(*request)) {
    qh::Debug::LogError("Leaderboard place failed: " + ErrorText(*request));
    co_return;
  }
  std::string error;
  // Looks for the name in the same cleaned form that went into the address; the raw bytes of a
  // damaged name could miss the entry that comes back.
  if (!ReadPlace(request->text(), qh::text::ToValidUtf8(name), &place, &error)) {
    qh::Debug::LogError("Leaderboard place unreadable: " + error);
    co_return;
  }
  if (callBack) callBack(place);
}

qh::Routine LeaderBoardManager::CreateNewHighScore(UserData userData) {
  if (url.empty()) {
    qh::Debug::LogError("Leaderboard add not sent: no leaderboard address");
    co_return;
  }
  const std::shared_ptr<qh::HttpRequest> request = qh::Http::Get(AddAddress(userData));
  co_await request;
  if (Failed(*request)) {
    qh::Debug::LogError("Leaderboard add failed: " + ErrorText(*request));
    co_return;
  }
  qh::Debug::Log("Leaderboard add: " + request->text());
}

bool LeaderBoardManager::ReadEntries(const std::string& reply, UserDataList& out, std::string* error, bool* verifies) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  std::string why;
  std::optional<nlohmann::json> doc = qh::text::ParseJson(reply, &why);
  if (!doc) return fail("not JSON (" + why + ")");
  // Points into doc, so doc has to stay alive and unchanged until the entries are read.
  const nlohmann::json* node = &*doc;
  std::string path;
  for (const char* member : {"dreamlo", "leaderboard", "entry"}) {
    // Grows through dreamlo, dreamlo/leaderboard and dreamlo/leaderboard/entry. The tests below
    // compare against it, so it is more than text for the messages.
    path += path.empty() ? member : std::string("/") + member;
    const nlohmann::json* next = qh::text::Member(*node, member);
    if (!next) return fail("\"" + path + "\" is missing");
    // The service writes an empty board as a null leaderboard: no entries, not a fault.
    if (next->is_null() && path == "dreamlo/leaderboard") return true;
    if (path == "dreamlo/leaderboard" && verifies) {
      const nlohmann::json* verify = qh::text::Member(*next, "verify");
      *verifies = verify && qh::text::TextForm(*verify) == std::optional<std::string>("1");
    }
    if (next->is_null()) return fail("\"" + path + "\" is null");
    node = next;
  }
  if (!node->is_array()) {
    // A board of one entry comes as the object itself.
    UserData user;
    if (!ReadEntry(*node, 0, user, error)) return false;
    out.push_back(std::move(user));
    return true;
  }
  for (std::size_t i = 0; i < node->size(); ++i) {
    UserData user;
    if (!ReadEntry((*node)[i], i, user, error)) return false;
    out.push_back(std::move(user));
  }
  return true;
}

// Reads the reply twice: ReadEntries checks it and gives the records, then the JSON is parsed
// again for the ranks, which ReadEntry does not keep. ReadEntries adds one record per element or
// fails, so entries[i] and list[i] are the same entry. If a name occurs twice, the first one is
// taken.
bool LeaderBoardManager::ReadPlace(const std::string& reply, const std::string& name, Place* out,
                                   std::string* error) {
  UserDataList entries;
  if (!ReadEntries(reply, entries, error)) return false;
  // ReadEntries checked the path (an empty board has none); the ranks sit beside the
  // members it read.
  nlohmann::json list = nlohmann::json::array();
  if (!entries.empty()) {
    const nlohmann::json doc = *qh::text::ParseJson(reply);
    list = doc["dreamlo"]["leaderboard"]["entry"];
    if (!list.is_array()) list = nlohmann::json::array({list});
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].userName != name) continue;
    std::string rank;
    if (const nlohmann::json* v = qh::text::Member(list[i], "rank"))
      if (std::optional<std::string> form = qh::text::TextForm(*v)) rank = *form;
    std::int32_t value = 0;
    // Rank 0 is Place's mark for a name not on the board, so a 0 in the reply is refused. A
    // missing "rank" leaves the text empty and ends here as well.
    if (!qh::text::ParseInt32(rank, value) || value < 1) {
      if (error) *error = "entry " + std::to_string(i) + ": \"rank\" is not a rank: \"" + rank + "\"";
      return false;
    }
    out->rank = value;
    out->entry = entries[i];
    return true;
  }
  if (error) *error = "the reply does not hold the name asked for";
  return false;
}

std::filesystem::path LeaderBoardManager::SettingsFilePath() {
  return qh::Application::persistentDataPath() / kSettingsFile;
}

// Reads the file first, then settles each setting separately, so the address may come from the
// command line, one code from the environment and the other from the file.
void LeaderBoardManager::LoadSettings() {
  std::optional<std::string> fileUrl, filePrivate, filePublic;
  const std::filesystem::path file = SettingsFilePath();
  std::error_code ec;
  if (std::filesystem::exists(file, ec)) {
    std::string text, why;
    const bool read = qh::ReadWholeFile(file, text, why);
    // Not ParseJson: its reason quotes the text near the fault, which may be a code.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!read) {
      qh::Debug::LogError("Leaderboard: ignoring " + why);
    } else if (doc.is_discarded() || !doc.is_object()) {
      qh::Debug::LogError("Leaderboard: ignoring " + file.string() + ": not a JSON object");
    } else {
      // A missing key is passed over quietly and leaves the optional empty. A value of another
      // type is logged by its key, without its content, which may be a code.
      auto take = [&](const char* key, std::optional<std::string>& into) {
        const nlohmann::json* v = qh::text::Member(doc, key);
        if (!v) return;
        if (v->is_string()) {
          into = v->get<std::string>();
        } else {
          qh::Debug::LogError("Leaderboard: ignoring \"" + std::string(key) + "\" in " + file.string() +
                              ": not a string");
        }
      };
      take("url", fileUrl);
      take("privateCode", filePrivate);
      take("publicCode", filePublic);
    }
  }

  // Cleared so that loading again does not keep an address whose source is gone.
  // StartEmbeddedLeaderboardIfNeeded takes a url still empty after loading as the sign to run the
  // built-in service.
  url.clear();
  if (std::optional<std::string> flag = qh::Application::Argument("leaderboard"); flag && !flag->empty()) {
    url = *flag;
  } else if (fileUrl && !fileUrl->empty()) {
    url = *fileUrl;
  }
  // The address is composed by plain appending; a base without its final slash would
  // run into the code.
  if (!url.empty() && url.back() != '/') url += '/';

  // Tries the environment, the file and the default in turn. A code of bad form is logged and the
  // next source is tried, so a mistyped variable still lets the file's code through.
  auto pick = [](const char* envName, const std::optional<std::string>& fromFile, const char* fallback,
                 const std::string& what) {
    if (std::optional<std::string> env = EnvValue(envName); env && UsableCode(*env, what, envName)) return *env;
    if (fromFile && UsableCode(*fromFile, what, kSettingsFile)) return *fromFile;
    return std::string(fallback);
  };
  prvateCode = pick(kPrivateCodeEnv, filePrivate, kDefaultPrivateCode, "private code");
  publicCode = pick(kPublicCodeEnv, filePublic, kDefaultPublicCode, "public code");
}
