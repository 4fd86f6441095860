/*
 * Checks the JSON helpers on literal inputs: ParseJson turns text into an optional document,
 * Member steps from an object to one of its values, and TextForm and ShortForm turn a value back
 * into text. Lookups return pointers into the parsed document, so each test keeps that document
 * alive while it reads them.
 */
#include "engine/text/json.h"

#include <gtest/gtest.h>

namespace qh::text {
namespace {

TEST(ParseJson, ReportsErrorInsteadOfThrowing) {
  for (const char* bad : {"", "{", "{\"a\":}", "[1,2", "nul", "{\"a\":1} trailing"}) {
    // Declared inside the loop so that a message left by one input cannot satisfy the check for
    // the next.
    std::string error;
    EXPECT_FALSE(ParseJson(bad, &error).has_value()) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
  EXPECT_FALSE(ParseJson("{").has_value());  // no error slot asked for
}

TEST(ParseJson, ReadsNestedLeaderboardShape) {
  auto doc = ParseJson(R"({"dreamlo":{"leaderboard":{"entry":[{"name":"Ann","score":"300"}]}}})");
  ASSERT_TRUE(doc);
  const auto* board = Member(*doc, "dreamlo");
  ASSERT_TRUE(board);
  board = Member(*board, "leaderboard");
  ASSERT_TRUE(board);
  const auto* entry = Member(*board, "entry");
  // The array check must come first, because indexing a const non-array by number is an error in
  // nlohmann::json.
  ASSERT_TRUE(entry && entry->is_array());
  EXPECT_EQ(TextForm(*Member((*entry)[0], "name")), "Ann");
}

TEST(Member, MissingKeyOrNonObjectGivesNull) {
  auto doc = ParseJson(R"({"a":null,"b":[1]})");
  ASSERT_TRUE(doc);
  EXPECT_EQ(Member(*doc, "zz"), nullptr);
  // "b" holds an array, and the key "0" is not taken as an index into it.
  EXPECT_EQ(Member(*Member(*doc, "b"), "0"), nullptr);
  ASSERT_NE(Member(*doc, "a"), nullptr);  // present but null is not missing
  EXPECT_TRUE(Member(*doc, "a")->is_null());
}

TEST(TextForm, ValuesAsTheirText) {
  struct Case {
    const char* json;
    // Empty text and no text differ: an empty JSON string gives "", while null, arrays and objects
    // give nullopt.
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {R"("300")", "300"},
      {R"("汉字")", "汉字"},
      {R"("")", ""},
      {"300", "300"},
      {"-7", "-7"},
      {"0", "0"},
      {"2147483648", "2147483648"},
      {"18446744073709551615", "18446744073709551615"},
      {"0.5", "0.5"},
      {"-1.25", "-1.25"},
      {"300.0", "300.0"},  // a written fraction stays a fraction, so it is no integer
      {"true", "true"},
      {"null", std::nullopt},
      {"[1]", std::nullopt},
      {"{}", std::nullopt},
  };
  for (const auto& c : cases) {
    auto doc = ParseJson(c.json);
    ASSERT_TRUE(doc) << c.json;
    EXPECT_EQ(TextForm(*doc), c.text) << c.json;
  }
}

TEST(ShortForm, AValueForAMessageIsCutBetweenCharactersWhateverItsDepth) {
  struct Case {
    std::string json;
    // A limit in bytes that leaves out the dots: with 9, the bracket, the quote and two three-byte
    // characters take 8, and a third would reach 11.
    std::size_t max;
    std::string shown;
  };
  const Case cases[] = {
      {R"({"a":[1,2.5,true,null]})", 60, R"({"a":[1,2.5,true,null]})"},
      {R"([1,2,3,4,5,6,7,8,9])", 8, "[1,2,3,4..."},
      {R"(["小明小明小明"])", 9, "[\"小明..."},  // a character is never split
      {R"({"name":")" + std::string(5000, 'x') + R"("})", 12, R"({"name":"xxx...)"},
  };
  for (const Case& c : cases) EXPECT_EQ(ShortForm(nlohmann::json::parse(c.json), c.max), c.shown) << c.json;
  // Parsing a deep value is iterative; showing it must be too.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_EQ(ShortForm(nlohmann::json::parse(deep), 5), "[[[[[...");
}

}  // namespace
}  // namespace qh::text
