#pragma once
// UTF-8 to code points and back. Decoding refuses what RFC 3629 forbids: overlong forms,
// UTF-16 surrogates, values past U+10FFFF, stray continuation bytes and incomplete sequences.
#include <optional>
#include <string>
#include <string_view>

namespace qh::text {

// On failure returns nullopt and, if asked, the reason with the byte offset.
std::optional<std::u32string> DecodeUtf8(std::string_view bytes, std::string* error = nullptr);

// Fails on surrogates and values past U+10FFFF.
std::optional<std::string> EncodeUtf8(std::u32string_view codePoints, std::string* error = nullptr);

bool IsValidUtf8(std::string_view bytes);

// The bytes as valid UTF-8: every ill-formed part (a maximal subpart, as Unicode
// recommends) becomes U+FFFD; valid text comes back unchanged.
std::string ToValidUtf8(std::string_view bytes);

// Text for a message: at most `maxBytes` of it, cut between characters, and "..." when
// anything was cut.
std::string Shortened(std::string_view text, std::size_t maxBytes);

}  // namespace qh::text
