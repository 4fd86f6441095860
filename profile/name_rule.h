#pragma once
// The rule for a player's name on the leaderboard, shared by the registration panel and
// the rename after a game: one or more characters, each a CJK ideograph U+4E00..U+9FA5, an
// ASCII letter or an ASCII digit. Matched over code points, so a multi-byte character is
// one character; text that is not valid UTF-8 is never legal.
#include <string_view>

bool IsLegalPlayerName(std::string_view utf8);
