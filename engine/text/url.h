#pragma once
// Percent-escaping for URL path segments, byte by byte over UTF-8.
#include <string>
#include <string_view>

namespace qh::text {

// ASCII letters and digits stay; every other byte becomes %XX with uppercase hex.
// "汉" (E6 B1 89) -> "%E6%B1%89", a space -> "%20".
std::string EscapeUrl(std::string_view utf8);

}  // namespace qh::text
