#pragma once
// Decoding and checking the text that arrives in request paths. UTF-8 itself is the
// engine's (engine/text/utf8.h), one decoder for the game and the service.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qh::lb {

// Decodes %XX escapes. Any other byte stands for itself ('+' included: this is a
// path, not a form). nullopt when a '%' is not followed by two hex digits.
std::optional<std::string> PercentDecode(std::string_view in);

// True when the text holds a C0 control character, DEL or a C1 control (U+0080..U+009F).
// The text must be valid UTF-8.
bool HasControlCharacter(std::string_view s);

// True when valid UTF-8 text holds a character that shows nothing or turns the text
// around: direction marks and overrides, zero-width and joining characters, fillers,
// tags, private-use characters. A name with one can pass for another player's on the board.
bool HasInvisibleCharacter(std::string_view s);

// True when valid UTF-8 text holds a character that renders blank or as a line break:
// a space of any kind (the plain one too), a line or paragraph separator, a blank
// braille pattern. "Ruby5 " or "Bob" + U+3000 would pass for "Ruby5" and "Bob".
bool HasBlankCharacter(std::string_view s);

// The game's own name rule: one or more characters, each an ASCII letter, an ASCII
// digit or a CJK ideograph from U+4E00 to U+9FA5. No case folding.
bool FollowsGameNameRule(std::string_view s);

// A decimal 32-bit signed integer: an optional '-' and digits, nothing else.
std::optional<std::int32_t> ParseInt32(std::string_view s);

}  // namespace qh::lb
