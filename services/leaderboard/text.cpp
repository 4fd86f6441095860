#include "services/leaderboard/text.h"

#include <unicode/uchar.h>

#include <charconv>

#include "engine/text/utf8.h"

namespace qh::lb {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::string> PercentDecode(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '%') {
      out.push_back(in[i]);
      continue;
    }
    // Both digits must be present: "%41" gives "A", while "%4" is rejected. A plus sign is not
    // special and stays as it is.
    if (i + 2 >= in.size()) return std::nullopt;
    int hi = HexValue(in[i + 1]);
    int lo = HexValue(in[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<char>(hi * 16 + lo));
    i += 2;
  }
  return out;
}

bool HasControlCharacter(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x20 || b == 0x7F) return true;
    // U+0080..U+009F are C2 80..C2 9F.
    if (b == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) <= 0x9F) return true;
  }
  return false;
}

namespace {

// Calls f with each code point of valid UTF-8 text until f returns true.
template <typename F>
bool AnyCodePoint(std::string_view s, F f) {
  const std::optional<std::u32string> points = text::DecodeUtf8(s);
  if (!points) return false;
  for (char32_t c : *points)
    if (f(static_cast<std::uint32_t>(c))) return true;
  return false;
}

// Unicode's own classes rather than a list of ours, so new invisible characters are
// caught as ICU learns them.
bool Invisible(UChar32 c) {
  const std::int8_t type = u_charType(c);
  return u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) || type == U_FORMAT_CHAR ||
         type == U_PRIVATE_USE_CHAR;
}

bool Blank(UChar32 c) {
  const std::int8_t type = u_charType(c);
  return u_isUWhiteSpace(c) || type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR ||
         type == U_PARAGRAPH_SEPARATOR || c == 0x2800;  // braille pattern blank
}

}  // namespace

bool HasInvisibleCharacter(std::string_view s) {
  // A variation selector picks the look of an emoji; after a plain letter it shows nothing.
  std::uint32_t previous = 0;
  return AnyCodePoint(s, [&](std::uint32_t c) {
    const bool selector = (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF);
    const bool hidden = selector ? previous < 0x80 : Invisible(static_cast<UChar32>(c));
    previous = c;
    return hidden;
  });
}

bool HasBlankCharacter(std::string_view s) {
  return AnyCodePoint(s, [](std::uint32_t c) { return Blank(static_cast<UChar32>(c)); });
}

bool FollowsGameNameRule(std::string_view s) {
  return !s.empty() && !AnyCodePoint(s, [](std::uint32_t c) {
    const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                         (c >= 0x4E00 && c <= 0x9FA5);
    return !allowed;
  });
}

std::optional<std::int32_t> ParseInt32(std::string_view s) {
  if (s.empty()) return std::nullopt;
  std::int32_t value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, 10);
  // The whole input must be used, so "12a" fails, as does a value out of range such as 2147483648.
  // from_chars accepts a leading minus but no plus sign or spaces.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

}  // namespace qh::lb
