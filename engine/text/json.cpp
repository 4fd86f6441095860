/*
 * Wraps nlohmann::json so that bad input and absent values come back as nullopt or null, which
 * callers must test before use.
 */
#include "engine/text/json.h"

namespace qh::text {

std::optional<nlohmann::json> ParseJson(std::string_view text, std::string* error) {
  // allow_exceptions=false yields a "discarded" value on error, but without the reason;
  // catching the parse error keeps its position in the message.
  try {
    return nlohmann::json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::exception& e) {
    if (error) *error = e.what();
    return std::nullopt;
  }
}

std::string DumpJson(const nlohmann::json& value, int indent) {
  // The `false` leaves non-ASCII characters as UTF-8 instead of escaping them.
  return value.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<std::string> TextForm(const nlohmann::json& value) {
  // The two integer kinds are read apart so that neither large unsigned nor negative values are
  // changed by a cast. A float keeps its fraction: 300.0 gives "300.0", not "300".
  switch (value.type()) {
    case nlohmann::json::value_t::string:
      return value.get_ref<const std::string&>();
    case nlohmann::json::value_t::number_integer:
      return std::to_string(value.get<std::int64_t>());
    case nlohmann::json::value_t::number_unsigned:
      return std::to_string(value.get<std::uint64_t>());
    case nlohmann::json::value_t::number_float:
    case nlohmann::json::value_t::boolean:
      return value.dump();
    default:
      return std::nullopt;
  }
}

const nlohmann::json* Member(const nlohmann::json& value, std::string_view key) {
  if (!value.is_object()) return nullptr;
  auto it = value.find(key);
  // Points into `value`, so it must not be used after that object is destroyed or the member
  // removed.
  return it == value.end() ? nullptr : &*it;
}

}  // namespace qh::text
