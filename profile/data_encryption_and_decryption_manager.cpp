/*
 * Enciphers a text to Base64 and deciphers it again, checking in the same order both ways: key
 * length, then whether there is content at all, then each cipher step, with the first failure
 * returned at once. Decryption undoes the Base64, checks the block length, deciphers, and repairs
 * the result to valid UTF-8. The stored key takes part only when the caller passes it in as the
 * argument.
 */
#include "profile/data_encryption_and_decryption_manager.h"

#include "engine/text/aes.h"
#include "engine/text/base64.h"
#include "engine/text/utf8.h"

#ifndef QH_CIPHER_KEY
#error "QH_CIPHER_KEY is set by the build (CMake cache variable of the same name)"
#endif

namespace {

CipherResult Failed(CipherFailure failure, std::string message) {
  return CipherResult{std::nullopt, failure, std::move(message)};
}

// Counts bytes, not characters: a key of 16 characters with one two-byte letter among them is 17
// bytes and is refused.
bool UsableKeyLength(std::size_t bytes) { return bytes == 16 || bytes == 24 || bytes == 32; }

CipherResult BadKey(std::string_view key) {
  return Failed(CipherFailure::KeyLength,
                "the key must be 16, 24 or 32 bytes, not " + std::to_string(key.size()));
}

}  // namespace

const char* const DataEncryptionAndDecryptionManager::kDefaultKey = QH_CIPHER_KEY;

std::string_view CipherFailureName(CipherFailure failure) {
  switch (failure) {
    case CipherFailure::None: return "no failure";
    case CipherFailure::KeyLength: return "bad key length";
    case CipherFailure::NoContent: return "no content";
    case CipherFailure::Base64: return "invalid Base64";
    case CipherFailure::BlockLength: return "bad block length";
    case CipherFailure::Padding: return "bad padding";
    case CipherFailure::Cipher: return "cipher error";
  }
  // Reached only by a value outside the enumerators, such as a cast integer.
  return "cipher error";
}

DataEncryptionAndDecryptionManager::DataEncryptionAndDecryptionManager() : _keyValue(kDefaultKey) {}

CipherResult DataEncryptionAndDecryptionManager::ConductEncryption(std::optional<std::string_view> content,
                                                                   std::string_view keyValue) const {
  if (!UsableKeyLength(keyValue.size())) return BadKey(keyValue);
  // An empty text counts as content and goes on; PKCS#7 pads it to one full 16-byte block, which
  // is 24 Base64 characters.
  if (!content) return Failed(CipherFailure::NoContent, "there is no text to encipher");
  std::string why;
  std::optional<std::string> bytes = qh::text::AesEcbEncrypt(keyValue, *content, &why);
  if (!bytes) return Failed(CipherFailure::Cipher, why);
  return CipherResult{qh::text::Base64Encode(*bytes), CipherFailure::None, {}};
}

CipherResult DataEncryptionAndDecryptionManager::ConductDecryption(std::optional<std::string_view> content,
                                                                   std::string_view keyValue) const {
  if (!UsableKeyLength(keyValue.size())) return BadKey(keyValue);
  if (!content) return Failed(CipherFailure::NoContent, "there is no text to decipher");
  std::string why;
  std::optional<std::string> bytes = qh::text::Base64Decode(*content, &why);
  if (!bytes) return Failed(CipherFailure::Base64, why);
  // The empty case needs its own test, because 0 % 16 is 0; 24 bytes fail the second test, with 8
  // left over.
  if (bytes->empty() || bytes->size() % 16 != 0) {
    return Failed(CipherFailure::BlockLength,
                  "the cipher text holds " + std::to_string(bytes->size()) + " bytes, not a positive multiple of 16");
  }
  // The wording left in why decides the failure kind below, so changing that message can turn
  // Padding into Cipher.
  std::optional<std::string> plain = qh::text::AesEcbDecrypt(keyValue, *bytes, &why);
  // With the key and the length checked, what is left to fail is the padding (or
  // OpenSSL itself, which says so in other words).
  if (!plain) return Failed(why.find("padding") != std::string::npos ? CipherFailure::Padding : CipherFailure::Cipher, why);
  return CipherResult{qh::text::ToValidUtf8(*plain), CipherFailure::None, {}};
}
