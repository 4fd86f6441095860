/*
 * Converts between UTF-8 and code points, and checks, repairs or cuts UTF-8 text. DecodeUtf8 and
 * IsValidUtf8 both walk the input through DecodeOne, one sequence per call, and give up at its
 * first error, so they accept the same texts. ToValidUtf8 has to carry on past errors, so it tests
 * byte ranges itself and resumes after each broken part. Shortened only looks for a character
 * boundary and validates nothing.
 */
#include "engine/text/utf8.h"

#include <cstdint>

namespace qh::text {
namespace {

bool Fail(std::string* error, std::string what, size_t offset) {
  if (error) *error = what + " at byte " + std::to_string(offset);
  return false;
}

// Reads one code point starting at bytes[i]; advances i.
bool DecodeOne(std::string_view bytes, size_t& i, char32_t& cp, std::string* error) {
  // Kept so that an error names the sequence's lead byte, not the byte where it broke.
  const size_t start = i;
  const auto lead = static_cast<std::uint8_t>(bytes[i]);
  int extra = 0;
  // The smallest code point that needs this many bytes; anything below it was written too long.
  char32_t min = 0;
  if (lead < 0x80) {
    cp = lead;
    ++i;
    return true;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1, min = 0x80, cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, min = 0x800, cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, min = 0x10000, cp = lead & 0x07;
  } else {
    return Fail(error, "invalid UTF-8 lead byte", start);
  }
  ++i;
  for (int k = 0; k < extra; ++k, ++i) {
    if (i >= bytes.size()) return Fail(error, "incomplete UTF-8 sequence", start);
    const auto b = static_cast<std::uint8_t>(bytes[i]);
    if ((b & 0xC0) != 0x80) return Fail(error, "incomplete UTF-8 sequence", start);
    // Each continuation byte adds six bits: E6 B1 89 goes 0x6, 0x1B1, 0x6C49.
    cp = (cp << 6) | (b & 0x3F);
  }
  // C0 80 would decode to 0, below the two-byte minimum of 0x80, giving a second spelling of NUL.
  if (cp < min) return Fail(error, "overlong UTF-8 sequence", start);
  if (cp >= 0xD800 && cp <= 0xDFFF) return Fail(error, "UTF-8 encoded surrogate", start);
  if (cp > 0x10FFFF) return Fail(error, "UTF-8 code point past U+10FFFF", start);
  return true;
}

}  // namespace

std::optional<std::u32string> DecodeUtf8(std::string_view bytes, std::string* error) {
  std::u32string out;
  // A code point takes at least one byte, so the byte count is an upper bound.
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    char32_t cp = 0;
    if (!DecodeOne(bytes, i, cp, error)) return std::nullopt;
    out.push_back(cp);
  }
  return out;
}

std::optional<std::string> EncodeUtf8(std::u32string_view codePoints, std::string* error) {
  std::string out;
  out.reserve(codePoints.size());
  for (size_t i = 0; i < codePoints.size(); ++i) {
    const char32_t cp = codePoints[i];
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
      if (error) *error = "code point " + std::to_string(static_cast<std::uint32_t>(cp)) +
                          " at index " + std::to_string(i) + " has no UTF-8 form";
      return std::nullopt;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      // The lead byte takes the top bits and each later byte six more: U+20AC becomes E2 82 AC.
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

bool IsValidUtf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    char32_t cp = 0;
    if (!DecodeOne(bytes, i, cp, nullptr)) return false;
  }
  return true;
}

std::string ToValidUtf8(std::string_view bytes) {
  static constexpr char kReplacement[] = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<std::uint8_t>(bytes[i]);
    if (lead < 0x80) {
      out.push_back(bytes[i++]);
      continue;
    }
    // Continuation bytes after the lead and the range its first one must lie in; the
    // narrower ranges shut out overlong forms, surrogates and values past U+10FFFF.
    int extra = 0;
    // Leads that match no branch below, such as a stray 80, C0 or F5, keep extra at 0 and are
    // replaced singly.
    std::uint8_t lo = 0x80, hi = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2;
      if (lead == 0xE0) lo = 0xA0;
      if (lead == 0xED) hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3;
      if (lead == 0xF0) lo = 0x90;
      if (lead == 0xF4) hi = 0x8F;
    }
    size_t j = i + 1;
    bool whole = extra > 0;
    for (int k = 0; k < extra; ++k, ++j) {
      const std::uint8_t min = k == 0 ? lo : 0x80, max = k == 0 ? hi : 0xBF;
      if (j >= bytes.size() || static_cast<std::uint8_t>(bytes[j]) < min || static_cast<std::uint8_t>(bytes[j]) > max) {
        // The byte that did not fit is not consumed, as it may start a character: E6 B1 41 gives
        // one U+FFFD and then "A".
        whole = false;
        break;
      }
    }
    if (whole) {
      out.append(bytes.substr(i, j - i));
    } else {
      out.append(kReplacement);
    }
    i = j;
  }
  return out;
}

std::string Shortened(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return std::string(text);
  // text[end] is the first byte dropped; while it is a continuation byte the cut would split a
  // character, so it moves back to the lead. A three-byte character with maxBytes 2 leaves just
  // "...", which is added on top of the limit.
  std::size_t end = maxBytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end)) + "...";
}

}  // namespace qh::text
