#pragma once
// The process-wide text cipher: a text to Base64 of its AES bytes and back (ECB, PKCS#7;
// AES-128, -192 or -256 by the key's byte length). The key is a text whose UTF-8 bytes
// are the AES key; the built-in one is a build setting (QH_CIPHER_KEY) of 32 digits.
//
//   auto& cipher = DataEncryptionAndDecryptionManager::Instance();
//   CipherResult sealed = cipher.ConductEncryption(text, cipher.KeyValue());
//   if (!sealed) show(sealed.message);
//
// Every failure comes back to the caller as a result without text: nothing is logged
// and no partial text is ever returned.
#include <optional>
#include <string>
#include <string_view>

#include "profile/singleton.h"

enum class CipherFailure {
  None,
  KeyLength,    // the key's UTF-8 length is not 16, 24 or 32 bytes
  NoContent,    // no text at all (as distinct from an empty text)
  Base64,       // the cipher text is not canonical Base64
  BlockLength,  // the decoded bytes are not a positive multiple of 16
  Padding,      // the last block has no valid PKCS#7 padding under this key
  Cipher,       // OpenSSL itself failed
};

// A short English name of the kind, "bad padding", "invalid Base64"...
std::string_view CipherFailureName(CipherFailure failure);

struct CipherResult {
  std::optional<std::string> text;  // the whole result, or nothing
  CipherFailure failure = CipherFailure::None;
  std::string message;  // why, when it failed; never holds the key or the text

  explicit operator bool() const { return text.has_value(); }
};

class DataEncryptionAndDecryptionManager : public Singleton<DataEncryptionAndDecryptionManager> {
 public:
  static const char* const kDefaultKey;

  DataEncryptionAndDecryptionManager();

  const std::string& KeyValue() const { return _keyValue; }
  void KeyValue(std::string keyValue) { _keyValue = std::move(keyValue); }

  // Only the arguments are used; callers pass KeyValue() as the key. Both are safe to
  // call from any thread at once.
  CipherResult ConductEncryption(std::optional<std::string_view> content, std::string_view keyValue) const;
  // Deciphered bytes that are not UTF-8 come back with U+FFFD in their place.
  CipherResult ConductDecryption(std::optional<std::string_view> content, std::string_view keyValue) const;

 private:
  std::string _keyValue;
};
