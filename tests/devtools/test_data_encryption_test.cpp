// The cipher test scene: E and D through the real cipher, its failures in the label.
#include "devtools/test_data_encryption.h"
#include "dev_fixture.h"
#include "engine/ui/input_field.h"

namespace qh::test {
namespace {

using CipherScene = DevSceneTest;

TEST_F(CipherScene, EEnciphersTheFieldAndDDeciphersTheLabel) {
  Load("91_TestDataEncryption");
  struct Case {
    std::string typed;
    std::string base64;  // openssl enc -aes-256-ecb with the built-in key
  };
  const Case cases[] = {
      {"", "8sNk6r0+KccdC5V3WnoXeg=="},
      {"hello", "mmsHfjyhOF3KRy6D0r3c1Q=="},
      {"快手抓钱，刀落松手", "qoGtPojV9uZ//IDuDE72wfNEFJfUu6PG3o2M3UvCQFM="},
  };
  for (const Case& c : cases) {
    On<InputField>("Content_InputField")->SetText(c.typed);
    Press({KeyCode::E});
    EXPECT_EQ(TextOf("Encryption_Text"), c.base64) << c.typed;
    Press({KeyCode::D});
    EXPECT_EQ(TextOf("Decryption_Text"), c.typed);
  }
  // Both in one frame: the decipher reads what the encipher just wrote.
  On<InputField>("Content_InputField")->SetText("一帧两键");
  Press({KeyCode::D, KeyCode::E});
  EXPECT_EQ(TextOf("Decryption_Text"), "一帧两键");
}

TEST_F(CipherScene, AFailedDecipherShowsItsKindAndNothingElse) {
  Load("91_TestDataEncryption");
  struct Case {
    std::string cipherText;
    std::string shown;
  };
  const Case cases[] = {
      {"not Base64!", "Decryption failed: invalid Base64"},
      {"AAAA", "Decryption failed: bad block length"},
      {"", "Decryption failed: bad block length"},
      {"78nAcBAQKOyGeGjGNjhXlA==", "Decryption failed: bad padding"},  // 16 zero bytes, openssl -nopad
  };
  for (const Case& c : cases) {
    On<Text>("Encryption_Text")->text = c.cipherText;
    Press({KeyCode::D});
    EXPECT_EQ(TextOf("Decryption_Text"), c.shown) << c.cipherText;
  }
  // The scene's Damage control breaks a good cipher text: a failure or another text.
  On<InputField>("Content_InputField")->SetText("hello");
  Press({KeyCode::E});
  PressControl("DamageBtn");
  EXPECT_NE(TextOf("Encryption_Text"), "mmsHfjyhOF3KRy6D0r3c1Q==");
  Press({KeyCode::D});
  EXPECT_NE(TextOf("Decryption_Text"), "hello");
}

}  // namespace
}  // namespace qh::test
