// The name rule over code points: CJK U+4E00..U+9FA5, ASCII letters and digits, at least one.
#include <gtest/gtest.h>

#include <string>

#include "profile/name_rule.h"

namespace {

// Checks both ends of the ideograph range and the code point just outside each end, so an
// off-by-one in either bound fails a row.
TEST(NameRule, MatchesWholeNamesOverCodePoints) {
  struct Case {
    const char* why;
    // Held as a std::string because the last row is joined at run time from 200 letters and one
    // ideograph.
    std::string name;
    bool legal;
  };
  // In the overlong row, C1 81 carries the payload bits 00001 and 000001, which together make
  // 0x41, the letter A. A decoder without a shortest-form check would accept it.
  const Case cases[] = {
      {"a space", "Ann Lee", false},
      {"ASCII punctuation", "Ann!", false},
      {"an underscore", "Ann_Lee", false},
      {"ideographs, letters and digits", "汉字abc123", true},
      {"a single letter", "A", true},
      {"a single digit", "7", true},
      {"the first ideograph", "\u4E00", true},
      {"the last ideograph", "\u9FA5", true},
      {"just past the last", "\u9FA6", false},
      {"just before the first", "\u4DFF", false},
      {"full-width letters", "ＡＢＣ", false},
      {"full-width digits", "１２３", false},
      {"full-width exclamation", "汉字！", false},
      {"an accented letter", "José", false},
      {"beyond the BMP (U+20000)", "\U00020000", false},
      {"an emoji", "Ann\U0001F600", false},
      {"a compatibility ideograph", "\uF900", false},
      {"a line break", "Ann\n", false},
      // Characters that make a name pass for another on the board.
      {"a right-to-left override", "\u202EnnA", false},
      {"a zero-width space", "An\u200Bn", false},
      {"a zero-width joiner", "A\u200Dnn", false},
      {"a byte-order mark", "\uFEFFAnn", false},
      {"a C1 control", "Ann\u0085", false},
      {"a no-break space", "Ann\u00A0", false},
      {"only spaces", "   ", false},
      {"empty", "", false},
      {"bytes that are not UTF-8", "Ann\xff", false},
      {"an overlong encoding of 'A'", "\xC1\x81", false},
      {"a long legal name", std::string(200, 'x') + "汉", true},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every wrong row, each
  // labelled by its why text.
  for (const Case& c : cases) EXPECT_EQ(IsLegalPlayerName(c.name), c.legal) << c.why;
}

}  // namespace
