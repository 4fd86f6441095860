#pragma once
// Access codes of a board: the private code authorises adds, the public code reads.

#include <string>
#include <string_view>

namespace qh::lb {

inline constexpr std::string_view kDefaultPrivateCode = "Hq2vXw8sLp_TnRz0KmYc4dGf7JbUa1NeVo9iWk3E5uZt";
inline constexpr std::string_view kDefaultPublicCode = "b1c2d3e4f5a6b7c8d9e0f1a2";

// Compares a presented code with the configured one without an early exit, so the
// reply time tells nothing about how many leading characters were right.
bool CodeMatches(std::string_view presented, std::string_view expected);

// A code travels as one path segment of the game's addresses, so only URL-safe
// characters are allowed. Returns an empty string when fine, else why not.
std::string CheckCodeForm(std::string_view code);

}  // namespace qh::lb
