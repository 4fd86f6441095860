#include "engine/text/base64.h"

#include <gtest/gtest.h>

#include "openssl_cli.h"

namespace qh::text {
namespace {

using testing::RunOpenssl;

std::string AllBytes() {
  std::string s;
  for (int i = 0; i < 256; ++i) s.push_back(static_cast<char>(i));
  return s;
}

TEST(Base64, MatchesOpensslBothWays) {
  // Every padding case (0, 1, 2 leftover bytes), binary bytes and UTF-8.
  const std::string inputs[] = {"", "f", "fo", "foo", "foob", "fooba", "foobar",
                                std::string("\0\0\0\xff", 4), "汉字abc123", AllBytes()};
  for (const auto& in : inputs) {
    const std::string theirs = RunOpenssl({"base64", "-A"}, in);
    EXPECT_EQ(Base64Encode(in), theirs) << testing::Hex(in);
    // openssl's output decoded by us, and ours decoded by openssl.
    EXPECT_EQ(Base64Decode(theirs), in);
    EXPECT_EQ(RunOpenssl({"base64", "-d", "-A"}, Base64Encode(in)), in);
  }
}

TEST(Base64, DecodeRefusesBadInput) {
  const char* bad[] = {
      "Zm9",       // length not a multiple of 4
      "Zm9v\n",    // whitespace
      "Zm 9v",
      "Zm9v!A==",  // outside the alphabet
      "Zm-_",      // URL-safe alphabet is not standard Base64
      "Z===",      // too much padding
      "====",
      "Zg=a",      // padding in the middle
      "Zg==Zm9v",  // padded group before the end
      "Zh==",      // non-zero bits under the padding
      "Zm9=",
  };
  for (const char* text : bad) {
    std::string error;
    EXPECT_FALSE(Base64Decode(text, &error).has_value()) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

}  // namespace
}  // namespace qh::text
