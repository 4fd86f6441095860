#pragma once
// Decoding and checking the text that arrives in request paths.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qh::lb {

// Decodes %XX escapes. Any other byte stands for itself ('+' included: this is a
// path, not a form). nullopt when a '%' is not followed by two hex digits.
std::optional<std::string> PercentDecode(std::string_view in);

// True for well-formed UTF-8: shortest forms only, no surrogates, nothing past U+10FFFF.
bool IsValidUtf8(std::string_view s);

// True when the text holds a C0 control character or DEL.
bool HasControlCharacter(std::string_view s);

// A decimal 32-bit signed integer: an optional '-' and digits, nothing else.
std::optional<std::int32_t> ParseInt32(std::string_view s);

}  // namespace qh::lb
