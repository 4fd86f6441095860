#pragma once
// The dreamlo-style protocol: which request a path is, the add's fields, and the
// fetch reply.
//
//   GET /lb/{private}/add/{name}/{score}[/{seconds}[/{text}]]   -> "OK"
//   GET /lb/{public}/json                                      -> board as JSON

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/leaderboard/store.h"

namespace qh::lb {

inline constexpr std::size_t kMaxNameBytes = 255;
inline constexpr std::size_t kMaxTextBytes = 255;

struct Route {
  enum class Kind { Unknown, Add, Fetch };
  Kind kind = Kind::Unknown;
  std::string_view code;               // the code segment, raw
  std::vector<std::string_view> args;  // for Add: the raw segments after "add"
};

// Splits a raw request target (path, maybe a query, not yet percent-decoded). The
// views point into target.
Route ParseRoute(std::string_view target);

// Decodes and checks the add's segments. On failure returns nullopt and sets
// *error to the reply text ("ERROR: ..."). The date is left for the caller.
std::optional<Entry> ParseAddArgs(const std::vector<std::string_view>& args, std::string* error);

// {"dreamlo":{"leaderboard":{"entry":[...]}}}, every value a string; a single
// entry as an object; an empty board as {"dreamlo":{"leaderboard":null}}.
std::string RenderBoardJson(const std::vector<Entry>& entries);

// dreamlo's date form, in UTC: "1/15/2024 5:34:12 PM".
std::string FormatDate(std::int64_t unix_time);

}  // namespace qh::lb
