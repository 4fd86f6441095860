#pragma once
// The dreamlo-style protocol: which request a path is, the add's fields, and the
// fetch reply.
//
//   GET /lb/{private}/add/{name}/{score}[/{seconds}[/{text}]]   -> "OK"
//   GET /lb/{public}/json[?span=...&country=N]                 -> board as JSON
//   GET /lb/{public}/rank/{name}[?span=...&country=N]          -> a place on it

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/leaderboard/store.h"

namespace qh::lb {

inline constexpr std::size_t kMaxNameBytes = 255;
inline constexpr std::size_t kMaxTextBytes = 255;

struct Route {
  enum class Kind { Unknown, Add, Fetch, Rank };
  Kind kind = Kind::Unknown;
  std::string_view code;               // the code segment, raw
  std::vector<std::string_view> args;  // for Add: the raw segments after "add"; for Rank: the name
  std::string_view query;              // after "?", raw
};

// Which board a fetch or a place reads: all time (the default), this week's
// (`span=week`) or the last finished week's (`span=lastweek`), each whole or one
// country's (`country=N`, N the entries' seconds).
enum class Span { AllTime, Week, LastWeek };
struct BoardView {
  Span span = Span::AllTime;
  std::optional<std::int32_t> country;
  bool operator==(const BoardView&) const = default;
};
// Reads span and country from a raw query; other members are left alone (clients
// add their own, such as cache breakers). nullopt with *error ("ERROR: ...") on a
// value it does not know.
std::optional<BoardView> ParseView(std::string_view query, std::string* error);

// A place's name segment, percent-decoded; nullopt when it is not UTF-8.
std::optional<std::string> DecodeName(std::string_view raw);

// Splits a raw request target (path, maybe a query, not yet percent-decoded). The
// views point into target.
Route ParseRoute(std::string_view target);

// Which names an add may carry. Game: the game's own rule (ASCII letters, digits, CJK
// ideographs U+4E00 to U+9FA5), which no look-alike passes. Any: any printable text,
// without invisible characters, spaces or line breaks, for other clients of the protocol.
enum class NameRule { Game, Any };

struct AddRules {
  NameRule names = NameRule::Game;
  std::int32_t max_score = 100000000;  // higher scores are refused
};

// Decodes and checks the add's segments. On failure returns nullopt and sets
// *error to the reply text ("ERROR: ..."). The date is left for the caller.
std::optional<Entry> ParseAddArgs(const std::vector<std::string_view>& args, const AddRules& rules,
                                  std::string* error);

// The fetch reply is {"dreamlo":{"leaderboard":{"entry":[...]}}}, every value a
// string; a single entry as an object (dreamlo's own quirk, which clients rely on);
// an empty board as {"dreamlo":{"leaderboard":null}}. Its pieces: head, then one
// entry or "[" entries joined by "," "]", then tail.
inline constexpr const char* kJsonType = "application/json; charset=utf-8";
inline constexpr std::string_view kEmptyBoardJson = R"({"dreamlo":{"leaderboard":null}})";
inline constexpr std::string_view kBoardJsonHead = R"({"dreamlo":{"leaderboard":{"entry":)";
inline constexpr std::string_view kBoardJsonTail = "}}}";
// The same head from a service that takes verified adds, and its empty board.
inline constexpr std::string_view kVerifyingBoardJsonHead = R"({"dreamlo":{"leaderboard":{"verify":"1","entry":)";
inline constexpr std::string_view kVerifyingEmptyBoardJson = R"({"dreamlo":{"leaderboard":{"verify":"1","entry":[]}}})";
// {"name":...,"score":...,"seconds":...,"text":...,"date":...}, and "verified":"1" after
// them for a verified entry
std::string RenderEntryJson(const Entry& entry);
// Appends a rendered entry to *out with "rank" (1-based, a string as every value) as
// its last member.
void AppendWithRank(std::string_view entry_json, std::size_t rank, std::string* out);

// dreamlo's date form, in UTC: "1/15/2024 5:34:12 PM".
std::string FormatDate(std::int64_t unix_time);

}  // namespace qh::lb
