/*
 * Checks AES in ECB mode with PKCS#7 padding against the openssl command line tool, for keys of
 * 16, 24 and 32 bytes. Each text is encrypted by both sides and compared, and then openssl's
 * result is decrypted by the engine. The other tests fix the length of the result, the way equal
 * blocks repeat, and the refusal of bad keys, lengths and padding with a message. The tests share
 * only the constant keys.
 */
#include "engine/text/aes.h"

#include <gtest/gtest.h>

#include "engine/text/base64.h"
#include "openssl_cli.h"

namespace qh::text {
namespace {

using testing::Hex;
using testing::RunOpenssl;

// The game's cipher key is 32 decimal digits used as bytes; the shorter ones pick the
// smaller variants.
const std::string kKey256 = "70809270829078097820907080927082";
const std::string kKey192 = "708092708290780978209070";
const std::string kKey128 = "7080927082907809";

// The variant follows from the key's length: 32 bytes * 8 gives "-aes-256-ecb".
std::string OpensslCipherName(const std::string& key) {
  return "-aes-" + std::to_string(key.size() * 8) + "-ecb";
}

TEST(Aes, MatchesOpensslForEveryKeySize) {
  // The lengths cover an empty text, part of a block, exactly one block, and several blocks with
  // and without a remainder.
  const std::string plains[] = {"", "a", "exactly16bytes!!", "汉字 and more than one block of text", std::string(48, 'x')};
  for (const auto& key : {kKey128, kKey192, kKey256}) {
    for (const auto& plain : plains) {
      std::string error;
      auto ours = AesEcbEncrypt(key, plain, &error);
      ASSERT_TRUE(ours) << error;
      const std::string theirs = RunOpenssl({"enc", "-e", OpensslCipherName(key), "-K", Hex(key), "-nosalt"}, plain);
      // Cipher text is binary, so Base64 keeps a failed comparison readable.
      EXPECT_EQ(Base64Encode(*ours), Base64Encode(theirs)) << key.size() << " byte key, plain '" << plain << "'";
      // Padding is added even to full blocks: 1 byte gives 16, but 16 bytes give 32.
      EXPECT_EQ(ours->size(), 16 * (plain.size() / 16 + 1));
      // openssl's cipher text comes back through our decryption.
      auto back = AesEcbDecrypt(key, theirs, &error);
      ASSERT_TRUE(back) << error;
      EXPECT_EQ(*back, plain);
    }
  }
}

TEST(Aes, EmptyTextGivesOneBlockOf24Base64Chars) {
  auto cipher = AesEcbEncrypt(kKey256, "");
  ASSERT_TRUE(cipher);
  const std::string b64 = Base64Encode(*cipher);
  // 16 bytes are five groups of three and one byte over: 5 * 4 characters, then 4 more that end in
  // "==".
  EXPECT_EQ(b64.size(), 24u);
  EXPECT_EQ(b64.substr(22), "==");
  EXPECT_EQ(AesEcbDecrypt(kKey256, *cipher), "");
}

TEST(Aes, EqualBlocksGiveEqualCipherBlocks) {
  auto cipher = AesEcbEncrypt(kKey256, std::string(32, 'z'));
  ASSERT_TRUE(cipher);
  // ECB encrypts each block on its own, so two blocks of the same 16 letters come out alike. The
  // padding makes a third block, which is not compared.
  EXPECT_EQ(cipher->substr(0, 16), cipher->substr(16, 16));
}

TEST(Aes, BadKeyLengthIsRefused) {
  for (size_t len : {0u, 15u, 17u, 31u, 33u, 64u}) {
    std::string error;
    EXPECT_FALSE(AesEcbEncrypt(std::string(len, 'k'), "text", &error).has_value()) << len;
    EXPECT_NE(error.find("16, 24 or 32"), std::string::npos) << error;
    EXPECT_FALSE(AesEcbDecrypt(std::string(len, 'k'), std::string(16, 'c')).has_value()) << len;
  }
}

TEST(Aes, DecryptRefusesBadLengthAndBadPaddingWithoutPartialResult) {
  auto cipher = AesEcbEncrypt(kKey256, "a text of more than one block, say thirty-three");
  ASSERT_TRUE(cipher);
  std::string error;
  EXPECT_FALSE(AesEcbDecrypt(kKey256, "", &error).has_value());
  // One byte is cut from the end, so the length is no longer a whole number of blocks and the
  // message names that rule.
  EXPECT_FALSE(AesEcbDecrypt(kKey256, cipher->substr(0, cipher->size() - 1), &error).has_value());
  EXPECT_NE(error.find("multiple of 16"), std::string::npos) << error;

  // A different 32-digit key either fails on the padding or gives another text.
  auto other = AesEcbDecrypt("12345678901234567890123456789012", *cipher, &error);
  EXPECT_TRUE(!other || *other != "a text of more than one block, say thirty-three");

  // A block whose last byte is 0 has no valid PKCS#7 padding, whatever the key.
  auto forged = RunOpenssl({"enc", "-e", "-aes-128-ecb", "-K", Hex(kKey128), "-nopad"}, std::string(16, '\0'));
  EXPECT_FALSE(AesEcbDecrypt(kKey128, forged, &error).has_value());
  EXPECT_NE(error.find("padding"), std::string::npos) << error;
}

}  // namespace
}  // namespace qh::text
