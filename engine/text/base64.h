#pragma once
// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks), on OpenSSL's EVP on the
// desktop and on the page's own btoa and atob in the browser (web/base64.cpp).
#include <optional>
#include <string>
#include <string_view>

namespace qh::text {

std::string Base64Encode(std::string_view bytes);

// Refuses anything but the canonical form: a length that is a multiple of 4, only the
// alphabet, at most two "=" and only at the end, no whitespace, zero padding bits.
std::optional<std::string> Base64Decode(std::string_view text, std::string* error = nullptr);

// The checks of the canonical form both forms make before decoding (all but the padding
// bits): empty when the text passes, with the count of "=" in *pad.
inline std::string Base64FormError(std::string_view text, std::size_t* pad) {
  auto inAlphabet = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
  };
  if (text.size() % 4 != 0) return "Base64 length is not a multiple of 4";
  if (text.size() / 4 * 3 > 0x7fffffffu) return "Base64 text too long";
  *pad = 0;
  if (!text.empty() && text.back() == '=') *pad = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
  for (std::size_t i = 0; i < text.size() - *pad; ++i)
    if (!inAlphabet(text[i])) return "invalid Base64 character at " + std::to_string(i);
  return {};
}

}  // namespace qh::text
