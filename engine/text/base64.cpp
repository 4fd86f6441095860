#include "engine/text/base64.h"

#include <openssl/evp.h>

#include <limits>

namespace qh::text {
namespace {

std::optional<std::string> Fail(std::string* error, std::string what) {
  if (error) *error = std::move(what);
  return std::nullopt;
}

}  // namespace

std::string Base64Encode(std::string_view bytes) {
  // EVP_EncodeBlock takes an int length: a longer input goes in whole groups of 3 bytes.
  constexpr std::size_t kChunk = std::numeric_limits<int>::max() / 4 * 3;
  std::string out;
  std::size_t at = 0;
  do {
    const std::string_view part = bytes.substr(at, kChunk);
    const std::size_t start = out.size();
    out.resize(start + (part.size() + 2) / 3 * 4 + 1);  // and its closing NUL
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data() + start),
                                  reinterpret_cast<const unsigned char*>(part.data()), static_cast<int>(part.size()));
    out.resize(start + static_cast<std::size_t>(n));
    at += part.size();
  } while (at < bytes.size());
  return out;
}

std::optional<std::string> Base64Decode(std::string_view text, std::string* error) {
  // OpenSSL skips white space and takes "=" anywhere it could end; the canonical form is
  // checked here first.
  std::size_t pad = 0;
  if (std::string why = Base64FormError(text, &pad); !why.empty()) return Fail(error, why);
  std::string out(text.size() / 4 * 3, '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) return Fail(error, "invalid Base64");
  out.resize(static_cast<std::size_t>(n) - pad);  // the block counts the padding as zero bytes
  // Bits under the padding must be zero, or two texts would decode alike.
  if (pad > 0 && Base64Encode(out).compare(text.size() - 4, 4, text.substr(text.size() - 4)) != 0)
    return Fail(error, "non-zero Base64 padding bits");
  return out;
}

}  // namespace qh::text
