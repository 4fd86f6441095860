/*
 * Checks the strict text-to-number parsers against tables of inputs and expected results. Each
 * parser returns a bool and writes the number through an out parameter, so both are checked for
 * each row. The whole text must be a number: blanks, trailing letters and out-of-range values
 * fail.
 */
#include "engine/text/number.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace qh::text {
namespace {

TEST(ParseInt32, Table) {
  struct Case {
    const char* text;
    std::optional<std::int32_t> value;
  };
  const Case cases[] = {
      {"0", 0},
      {"7", 7},
      {"300", 300},
      {"-42", -42},
      {"+42", 42},
      {"007", 7},
      {"2147483647", std::numeric_limits<std::int32_t>::max()},
      {"-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"+", std::nullopt},
      {"+-1", std::nullopt},
      {"--1", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"12abc", std::nullopt},
      {"1.0", std::nullopt},
      {"1e3", std::nullopt},
      {"0x10", std::nullopt},
      {"１２", std::nullopt},  // full-width digits
  };
  for (const auto& c : cases) {
    // No row has the value 12345, so a parser that wrote to out before failing would be caught
    // below.
    std::int32_t out = 12345;
    const bool ok = ParseInt32(c.text, out);
    EXPECT_EQ(ok, c.value.has_value()) << '"' << c.text << '"';
    // For a row without a value this expects the preset 12345 back, so one line covers success and
    // failure.
    EXPECT_EQ(out, c.value.value_or(12345)) << '"' << c.text << "\" (untouched on failure)";
  }
}

TEST(ParseInt32, StopsAtViewEnd) {
  // A view into a longer buffer must not read past its own end.
  std::string_view view = std::string_view("1234").substr(0, 2);
  std::int32_t out = 0;
  // The view covers "12" but the buffer goes on with '3', so reading on would give 123 or 1234.
  ASSERT_TRUE(ParseInt32(view, out));
  EXPECT_EQ(out, 12);
}

TEST(ParseFloat, Table) {
  struct Case {
    const char* text;
    // 1e39 has no value here since the largest float is about 3.4e38; 1e3 fits and gives 1000.
    std::optional<float> value;
  };
  const Case cases[] = {
      {"0", 0.0f},      {"0.5", 0.5f},       {"-1.25", -1.25f},     {"+2", 2.0f},
      {"1e3", 1000.0f}, {"2.5E-1", 0.25f},   {"10.", 10.0f},        {".5", 0.5f},
      {"", std::nullopt},   {".", std::nullopt},    {"-", std::nullopt},
      {"1,5", std::nullopt}, {"1.5x", std::nullopt}, {" 1", std::nullopt},
      {"inf", std::nullopt}, {"nan", std::nullopt},  {"0x1p3", std::nullopt},
      {"1e39", std::nullopt}, {"1e", std::nullopt},
  };
  for (const auto& c : cases) {
    float out = -99.0f;
    const bool ok = ParseFloat(c.text, out);
    EXPECT_EQ(ok, c.value.has_value()) << '"' << c.text << '"';
    EXPECT_FLOAT_EQ(out, c.value.value_or(-99.0f)) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace qh::text
