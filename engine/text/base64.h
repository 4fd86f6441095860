#pragma once
// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks), on OpenSSL's EVP;
// desktop only, like the text cipher that uses it.
#include <optional>
#include <string>
#include <string_view>

namespace qh::text {

std::string Base64Encode(std::string_view bytes);

// Refuses anything but the canonical form: a length that is a multiple of 4, only the
// alphabet, at most two "=" and only at the end, no whitespace, zero padding bits.
std::optional<std::string> Base64Decode(std::string_view text, std::string* error = nullptr);

}  // namespace qh::text
