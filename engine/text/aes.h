#pragma once
// AES in ECB mode with PKCS#7 padding (OpenSSL EVP). The key's length picks the variant:
// 16 bytes AES-128, 24 AES-192, 32 AES-256; any other length is refused. ECB has no IV:
// the same text and key always give the same cipher bytes.
#include <optional>
#include <string>
#include <string_view>

namespace qh::text {

// n plain bytes give 16 * (n / 16 + 1) cipher bytes.
std::optional<std::string> AesEcbEncrypt(std::string_view key, std::string_view plain,
                                         std::string* error = nullptr);

// Fails on a bad key length, a length that is not a positive multiple of 16, or
// padding that does not check out under this key. Never returns a partial text.
std::optional<std::string> AesEcbDecrypt(std::string_view key, std::string_view cipher,
                                         std::string* error = nullptr);

}  // namespace qh::text
