#pragma once
// Lenient UTF-8 stepping for drawing: a broken byte counts as one character rather than
// stopping, so a bad name still lays out.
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

}  // namespace qh::gl
