#pragma once
// Stepping through text for drawing: lenient UTF-8 (a broken byte counts as one character
// rather than stopping, so a bad name still lays out) and character clusters.
#include <cstddef>
#include <string_view>

namespace qh::gl {

inline size_t NextChar(std::string_view s, size_t i, char32_t& cp) {
  const auto b = static_cast<unsigned char>(s[i]);
  size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
  if (i + len > s.size()) len = 1;
  cp = len == 1 ? b : static_cast<char32_t>(b & (0x7f >> len));
  for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
  return i + len;
}

// Marks, joiners, variation selectors, skin tones and tags: they belong to the character
// before them.
inline bool Attaches(char32_t c) {
  return (c >= 0x0300 && c <= 0x036F) || (c >= 0x0591 && c <= 0x05BD) || c == 0x05BF || c == 0x05C1 || c == 0x05C2 ||
         c == 0x05C4 || c == 0x05C5 || c == 0x05C7 || (c >= 0x0610 && c <= 0x061A) || (c >= 0x064B && c <= 0x065F) ||
         c == 0x0670 || (c >= 0x06D6 && c <= 0x06DC) || (c >= 0x06DF && c <= 0x06E4) || (c >= 0x06E7 && c <= 0x06E8) ||
         (c >= 0x06EA && c <= 0x06ED) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
         c == 0x200C || c == 0x200D || (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE00 && c <= 0xFE0F) ||
         (c >= 0xFE20 && c <= 0xFE2F) || (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F) ||
         (c >= 0xE0100 && c <= 0xE01EF);
}

inline bool IsRegionalIndicator(char32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }

// The end of the character cluster that begins at i: a base with what attaches to it,
// what joiners join, or a pair of regional indicators (a flag). Never split when breaking.
inline size_t NextCluster(std::string_view s, size_t i) {
  char32_t c = 0;
  size_t end = NextChar(s, i, c);
  bool flagOpen = IsRegionalIndicator(c);
  while (end < s.size()) {
    char32_t d = 0;
    const size_t next = NextChar(s, end, d);
    const bool pairs = flagOpen && IsRegionalIndicator(d);
    if (!Attaches(d) && c != 0x200D && !pairs) break;
    flagOpen = false;
    c = d;
    end = next;
  }
  return end;
}

}  // namespace qh::gl
