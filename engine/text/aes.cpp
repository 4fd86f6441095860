/*
 * Encrypts or decrypts a whole text in one call, with both public functions going through Run and
 * differing only in its flag. Run checks the sizes, sets up an OpenSSL context, feeds it the input
 * and lets the final call add or check the padding. Each failure leaves through Fail, which stores
 * the reason if the caller gave a place for it and returns nullopt.
 */
#include "engine/text/aes.h"

#include <memory>
#include <string>

#include <openssl/err.h>
#include <openssl/evp.h>

namespace qh::text {
namespace {

// Null for any other length, which Run turns into an error before it touches OpenSSL.
const EVP_CIPHER* CipherForKey(size_t keyBytes) {
  switch (keyBytes) {
    case 16: return EVP_aes_128_ecb();
    case 24: return EVP_aes_192_ecb();
    case 32: return EVP_aes_256_ecb();
    default: return nullptr;
  }
}

// Lets unique_ptr release the context on every return path of Run.
struct CtxFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

std::optional<std::string> Fail(std::string* error, std::string what) {
  // Leave OpenSSL's per-thread error queue empty for the next caller.
  ERR_clear_error();
  if (error) *error = std::move(what);
  return std::nullopt;
}

std::optional<std::string> Run(bool encrypt, std::string_view key, std::string_view in,
                               std::string* error) {
  const EVP_CIPHER* cipher = CipherForKey(key.size());
  if (!cipher) {
    return Fail(error, "AES key must be 16, 24 or 32 bytes, not " + std::to_string(key.size()));
  }
  // Only decryption needs whole blocks. Plain text may have any length, and an empty one encrypts
  // to a single block of padding.
  if (!encrypt && (in.empty() || in.size() % 16 != 0)) {
    return Fail(error, "AES cipher text length " + std::to_string(in.size()) +
                           " is not a positive multiple of 16");
  }
  // EVP takes lengths as int; this bound keeps the cast below and the sum of both output counts in
  // range.
  if (in.size() > (1u << 30)) return Fail(error, "AES input too large");
  std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return Fail(error, "cannot create cipher context");
  const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.data());
  // The IV argument is null because ECB uses none. Padding is not mentioned since EVP turns it on
  // by default.
  if (EVP_CipherInit_ex(ctx.get(), cipher, nullptr, keyBytes, nullptr, encrypt ? 1 : 0) != 1) {
    return Fail(error, "cannot set up AES");
  }
  // One spare block covers the padding. 20 plain bytes give 16 from the update and 16 from the
  // final call, 32 in all.
  std::string out(in.size() + 16, '\0');
  auto* dst = reinterpret_cast<unsigned char*>(out.data());
  int written = 0;
  int tail = 0;
  if (EVP_CipherUpdate(ctx.get(), dst, &written, reinterpret_cast<const unsigned char*>(in.data()),
                       static_cast<int>(in.size())) != 1) {
    return Fail(error, "AES failed");
  }
  // When decrypting, the update holds back the last block and this call strips its padding, so 32
  // cipher bytes may give 16 and then 4. Success shows only that the padding is well formed.
  if (EVP_CipherFinal_ex(ctx.get(), dst + written, &tail) != 1) {
    return Fail(error, encrypt ? "AES failed" : "AES padding is wrong (wrong key or damaged text)");
  }
  out.resize(static_cast<size_t>(written + tail));
  return out;
}

}  // namespace

std::optional<std::string> AesEcbEncrypt(std::string_view key, std::string_view plain,
                                         std::string* error) {
  return Run(true, key, plain, error);
}

std::optional<std::string> AesEcbDecrypt(std::string_view key, std::string_view cipher,
                                         std::string* error) {
  return Run(false, key, cipher, error);
}

}  // namespace qh::text
