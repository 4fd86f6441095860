/*
 * Update passes text between the fields and the cipher manager, with Encryption_Text as both the
 * output of E and the input of D.
 */
#include "devtools/test_data_encryption.h"

#include "engine/input/input.h"
#include "profile/data_encryption_and_decryption_manager.h"

namespace {

// On failure the message takes the place of the text, so after a failed E, D is given that message
// to decipher.
std::string Shown(const CipherResult& result, const char* failedAs) {
  if (result) return *result.text;
  return std::string(failedAs) + std::string(CipherFailureName(result.failure));
}

}  // namespace

void TestDataEncryption::Update() {
  auto& cipher = DataEncryptionAndDecryptionManager::Instance();
  if (qh::Input::GetKeyDown(qh::KeyCode::E) && Content_InputField && Encryption_Text) {
    Encryption_Text->text =
        Shown(cipher.ConductEncryption(Content_InputField->text, cipher.KeyValue()), "Encryption failed: ");
  }
  if (qh::Input::GetKeyDown(qh::KeyCode::D) && Encryption_Text && Decryption_Text) {
    Decryption_Text->text =
        Shown(cipher.ConductDecryption(Encryption_Text->text, cipher.KeyValue()), "Decryption failed: ");
  }
}
