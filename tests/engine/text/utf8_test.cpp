#include "engine/text/url.h"
#include "engine/text/utf8.h"

#include <gtest/gtest.h>

namespace qh::text {
namespace {

TEST(DecodeUtf8, ValidSequences) {
  struct Case {
    std::string bytes;
    std::u32string codePoints;
  };
  const Case cases[] = {
      {"", U""},
      {"Ann", U"Ann"},
      {"\x7F", U"\x7F"},
      {"\xC2\x80", U"\x80"},                  // smallest two-byte
      {"\xDF\xBF", U"\x7FF"},
      {"\xE0\xA0\x80", U"\x800"},             // smallest three-byte
      {"汉字abc", U"汉字abc"},
      {"\xED\x9F\xBF", U"\xD7FF"},            // just below the surrogates
      {"\xEE\x80\x80", U"\xE000"},            // just above them
      {"\xEF\xBF\xBF", U"\xFFFF"},
      {"\xF0\x90\x80\x80", U"\x10000"},       // smallest four-byte
      {"\xF4\x8F\xBF\xBF", U"\x10FFFF"},      // largest code point
      {std::string("a\0b", 3), std::u32string(U"a\0b", 3)},
  };
  for (const auto& c : cases) {
    std::string error;
    auto got = DecodeUtf8(c.bytes, &error);
    ASSERT_TRUE(got) << error;
    EXPECT_EQ(*got, c.codePoints);
    EXPECT_TRUE(IsValidUtf8(c.bytes));
    // And the way back gives the same bytes.
    EXPECT_EQ(EncodeUtf8(c.codePoints), c.bytes);
  }
}

TEST(DecodeUtf8, InvalidSequencesFailWithReason) {
  struct Case {
    std::string bytes;
    std::string reason;
  };
  const Case cases[] = {
      {"\x80", "invalid UTF-8 lead byte at byte 0"},          // stray continuation
      {"ab\xBF", "invalid UTF-8 lead byte at byte 2"},
      {"\xFF", "invalid UTF-8 lead byte at byte 0"},
      {"\xF8\x88\x80\x80\x80", "invalid UTF-8 lead byte at byte 0"},  // five-byte form
      {"\xC0\x80", "overlong UTF-8 sequence at byte 0"},      // overlong NUL
      {"\xC1\xBF", "overlong UTF-8 sequence at byte 0"},
      {"\xE0\x9F\xBF", "overlong UTF-8 sequence at byte 0"},
      {"\xF0\x8F\xBF\xBF", "overlong UTF-8 sequence at byte 0"},
      {"\xED\xA0\x80", "UTF-8 encoded surrogate at byte 0"},  // U+D800
      {"\xED\xBF\xBF", "UTF-8 encoded surrogate at byte 0"},  // U+DFFF
      {"\xF4\x90\x80\x80", "UTF-8 code point past U+10FFFF at byte 0"},
      {"\xE6\xB1", "incomplete UTF-8 sequence at byte 0"},     // cut-off 汉
      {"x\xE6", "incomplete UTF-8 sequence at byte 1"},
      {"\xE6\x41\x89", "incomplete UTF-8 sequence at byte 0"}, // ASCII inside a sequence
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(DecodeUtf8(c.bytes, &error).has_value());
    EXPECT_EQ(error, c.reason);
    EXPECT_FALSE(IsValidUtf8(c.bytes));
  }
}

TEST(EncodeUtf8, RefusesWhatHasNoUtf8Form) {
  for (char32_t bad : {char32_t(0xD800), char32_t(0xDFFF), char32_t(0x110000)}) {
    std::string error;
    EXPECT_FALSE(EncodeUtf8(std::u32string(U"a") + bad, &error).has_value());
    EXPECT_NE(error.find("index 1"), std::string::npos) << error;
  }
}

TEST(ToValidUtf8, EachIllFormedPartBecomesOneReplacementCharacter) {
  const std::string R = "\xEF\xBF\xBD";
  struct Case {
    std::string bytes;
    std::string out;
  };
  const Case cases[] = {
      {"", ""},
      {"hello 汉字 \xF0\x9F\x98\x80", "hello 汉字 \xF0\x9F\x98\x80"},  // valid text unchanged
      {"a\x80" "b", "a" + R + "b"},                                  // stray continuation byte
      {"\xFF\xFE", R + R},                                          // bytes that never occur
      {"\xC0\xAF", R + R},                                          // overlong: no valid lead
      {"\xE0\x80\x80", R + R + R},                                  // overlong three-byte form
      {"\xED\xA0\x80", R + R + R},                                  // a UTF-16 surrogate
      {"\xF4\x90\x80\x80", R + R + R + R},                          // past U+10FFFF
      {"\xE6\xB1", R},                                              // cut off at the end
      {"\xE6\xB1" "x\xE5\xAD\x97", R + "x字"},                        // cut off before a letter
      {"\xF0\x9F\x98", R},                                          // a four-byte form cut short
      {std::string("a\0b", 3), std::string("a\0b", 3)},           // NUL is a character
  };
  for (const auto& c : cases) {
    const std::string out = ToValidUtf8(c.bytes);
    EXPECT_EQ(out, c.out) << testing::PrintToString(c.bytes);
    EXPECT_TRUE(IsValidUtf8(out));
  }
}

TEST(EscapeUrl, LettersAndDigitsStayEverythingElseIsPercentHex) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"", ""},
      {"Ann123", "Ann123"},
      {"AZaz09", "AZaz09"},
      {"汉字", "%E6%B1%89%E5%AD%97"},
      {"Ann Lee", "Ann%20Lee"},
      {"a-b_c.d~e", "a%2Db%5Fc%2Ed%7Ee"},  // even URL-safe marks are escaped
      {"/?&=%+", "%2F%3F%26%3D%25%2B"},
      {"\xFF", "%FF"},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeUrl(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace qh::text
