/*
 * Turns a raw request target into a route and checked values, and turns entries into reply JSON.
 * ParseRoute cuts the target into raw segments and picks the kind of request; ParseAddArgs decodes
 * and checks the segments of an add, and ParseView reads which board a query asks for. Cutting
 * comes before percent-decoding, so an encoded slash in a name or text stays inside its segment.
 * No state is kept between calls.
 */
#include "services/leaderboard/protocol.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>

#include "engine/text/utf8.h"
#include "services/leaderboard/text.h"

namespace qh::lb {

namespace {

// Empty segments are kept: "/lb//json" gives "lb", "" and "json", and a trailing slash adds an
// empty last part. A path without a leading slash gives no parts, which ParseRoute turns into
// Unknown.
std::vector<std::string_view> SplitPath(std::string_view path) {
  std::vector<std::string_view> parts;
  if (path.empty() || path.front() != '/') return parts;
  path.remove_prefix(1);
  while (true) {
    auto slash = path.find('/');
    parts.push_back(path.substr(0, slash));
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return parts;
}

// Decodes a name or text segment; empty result means it is fine.
std::string DecodeField(std::string_view raw, const char* what, std::size_t max_bytes, std::string* out) {
  auto decoded = PercentDecode(raw);
  if (!decoded || !text::IsValidUtf8(*decoded)) return std::string("ERROR: bad ") + what + " encoding";
  if (HasControlCharacter(*decoded)) return std::string("ERROR: ") + what + " holds control characters";
  // The limit counts decoded bytes, not characters: an ideograph sent as "%E4%B8%80" counts as 3,
  // not 9. *out is written only once every check has passed.
  if (decoded->size() > max_bytes)
    return std::string("ERROR: ") + what + " too long (over " + std::to_string(max_bytes) + " bytes)";
  *out = std::move(*decoded);
  return {};
}

// Names that would pass for someone else's on the board are refused.
std::string CheckName(const std::string& name, NameRule rule) {
  if (rule == NameRule::Game) {
    if (!FollowsGameNameRule(name))
      return "ERROR: name may hold only letters A-Z and a-z, digits 0-9 and CJK ideographs (U+4E00 to U+9FA5)";
    return {};
  }
  if (HasInvisibleCharacter(name)) return "ERROR: name holds invisible or direction characters";
  if (HasBlankCharacter(name)) return "ERROR: name holds spaces or line breaks";
  return {};
}

}  // namespace

Route ParseRoute(std::string_view target) {
  Route route;
  std::string_view path = target.substr(0, target.find('?'));
  auto parts = SplitPath(path);
  if (parts.size() < 3 || parts[0] != "lb" || parts[1].empty()) return route;
  if (auto q = target.find('?'); q != std::string_view::npos) route.query = target.substr(q + 1);
  if (parts.size() == 3 && parts[2] == "json") {
    route.kind = Route::Kind::Fetch;
    route.code = parts[1];
  } else if (parts.size() == 4 && parts[2] == "rank") {
    route.kind = Route::Kind::Rank;
    route.code = parts[1];
    route.args.assign(parts.begin() + 3, parts.end());
  } else if (parts[2] == "add" && parts.size() >= 4 && parts.size() <= 7) {
    // Four to seven parts carry one to four arguments: name, score, seconds, text. A name alone is
    // still routed here, and ParseAddArgs answers that the score is missing.
    route.kind = Route::Kind::Add;
    route.code = parts[1];
    route.args.assign(parts.begin() + 3, parts.end());
  }
  return route;
}

std::optional<BoardView> ParseView(std::string_view query, std::string* error) {
  BoardView view;
  while (!query.empty()) {
    std::string_view pair = query.substr(0, query.find('&'));
    // The last pair has no "&" after it, so the extra 1 must be capped or remove_prefix would run
    // past the end. With "span=week&country=3" the first pair is 9 characters, 10 are removed and
    // "country=3" is left.
    query.remove_prefix(std::min(query.size(), pair.size() + 1));
    const auto eq = pair.find('=');
    const std::string_view key = pair.substr(0, eq);
    // A key without "=" gets an empty value, so a bare "span" is refused below. When a key is
    // repeated, the last value wins.
    const std::string_view value = eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1);
    if (key == "span") {
      if (value == "alltime") {
        view.span = Span::AllTime;
      } else if (value == "week") {
        view.span = Span::Week;
      } else if (value == "lastweek") {
        view.span = Span::LastWeek;
      } else {
        *error = "ERROR: span must be alltime, week or lastweek";
        return std::nullopt;
      }
    } else if (key == "country") {
      auto country = ParseInt32(value);
      if (!country) {
        *error = "ERROR: country is not a 32-bit integer";
        return std::nullopt;
      }
      view.country = *country;
    }
  }
  return view;
}

std::optional<std::string> DecodeName(std::string_view raw) {
  auto decoded = PercentDecode(raw);
  if (!decoded || !text::IsValidUtf8(*decoded)) return std::nullopt;
  return decoded;
}

// Checks run in the order of the segments and stop at the first failure, so *error names the
// earliest bad field. Name and score are required; seconds and text keep the defaults of Entry
// when left out.
std::optional<Entry> ParseAddArgs(const std::vector<std::string_view>& args, const AddRules& rules,
                                  std::string* error) {
  Entry e;
  if (args.empty() || args[0].empty()) {
    *error = "ERROR: name empty";
    return std::nullopt;
  }
  if (std::string why = DecodeField(args[0], "name", kMaxNameBytes, &e.name); !why.empty()) {
    *error = why;
    return std::nullopt;
  }
  if (e.name.empty()) {
    *error = "ERROR: name empty";
    return std::nullopt;
  }
  if (std::string why = CheckName(e.name, rules.names); !why.empty()) {
    *error = why;
    return std::nullopt;
  }
  if (args.size() < 2) {
    *error = "ERROR: score missing";
    return std::nullopt;
  }
  auto score = ParseInt32(args[1]);
  if (!score) {
    *error = "ERROR: score is not a 32-bit integer";
    return std::nullopt;
  }
  // The limit itself still passes: with the default rules 100000000 is taken and 100000001
  // refused.
  if (*score > rules.max_score) {
    *error = "ERROR: score above the highest allowed, " + std::to_string(rules.max_score);
    return std::nullopt;
  }
  e.score = *score;
  if (args.size() >= 3) {
    auto seconds = ParseInt32(args[2]);
    if (!seconds) {
      *error = "ERROR: seconds is not a 32-bit integer";
      return std::nullopt;
    }
    e.seconds = *seconds;
  }
  if (args.size() >= 4) {
    if (std::string why = DecodeField(args[3], "text", kMaxTextBytes, &e.text); !why.empty()) {
      *error = why;
      return std::nullopt;
    }
  }
  return e;
}

// The entry must be an object with at least one member, because the added text starts with a
// comma: {"name":"A"} at rank 3 becomes {"name":"A","rank":"3"}.
void AppendWithRank(std::string_view entry_json, std::size_t rank, std::string* out) {
  // A rendered entry is an object: its closing brace is its last character.
  out->append(entry_json.substr(0, entry_json.size() - 1));
  out->append(",\"rank\":\"").append(std::to_string(rank)).append("\"}");
}

std::string FormatDate(std::int64_t unix_time) {
  std::time_t t = static_cast<std::time_t>(unix_time);
  std::tm tm{};
  if (!gmtime_r(&t, &tm)) return {};
  // Hours 0 and 12 both show as 12, so Unix time 0 gives "1/1/1970 12:00:00 AM" and hour 13 gives
  // 1 PM.
  int hour12 = tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12;
  char buf[48];
  std::snprintf(buf, sizeof buf, "%d/%d/%d %d:%02d:%02d %s", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900, hour12,
                tm.tm_min, tm.tm_sec, tm.tm_hour < 12 ? "AM" : "PM");
  return buf;
}

std::string RenderEntryJson(const Entry& e) {
  using Json = nlohmann::ordered_json;
  // The ordered JSON type keeps members in the order written here. The dump below is compact, with
  // nothing after the closing brace, which AppendWithRank relies on.
  Json entry{{"name", e.name},
             {"score", std::to_string(e.score)},
             {"seconds", std::to_string(e.seconds)},
             {"text", e.text},
             {"date", FormatDate(e.date)}};
  if (e.verified) entry["verified"] = "1";
  // Stored text was checked on the way in; replace rather than throw if the file was edited.
  return entry.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace qh::lb
