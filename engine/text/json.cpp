#include "engine/text/json.h"

#include "engine/text/utf8.h"

namespace qh::text {
namespace {

// Writes `value` until `out` passes `limit`; the depth walked is at most `limit` too, as
// every level writes a bracket first.
void WriteShort(const nlohmann::json& value, std::string& out, std::size_t limit) {
  if (out.size() > limit) return;
  if (value.is_string()) {
    // Cut before it is written, so that no megabyte is copied for a message.
    out += DumpJson(Shortened(value.get_ref<const std::string&>(), limit));
    return;
  }
  if (!value.is_structured()) {
    out += DumpJson(value);
    return;
  }
  const bool object = value.is_object();
  out += object ? '{' : '[';
  bool first = true;
  for (auto it = value.begin(); it != value.end() && out.size() <= limit; ++it) {
    if (!first) out += ',';
    first = false;
    if (object) out += DumpJson(it.key()) + ':';
    WriteShort(*it, out, limit);
  }
  out += object ? '}' : ']';
}

}  // namespace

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

std::string ShortForm(const nlohmann::json& value, std::size_t maxBytes) {
  std::string out;
  WriteShort(value, out, maxBytes);
  return Shortened(out, maxBytes);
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
