/*
 * Converts between bytes and Base64 text by packing three bytes into a 24-bit number and cutting
 * it into four 6-bit values, or the reverse. Both directions share one alphabet, from which the
 * decoder's reverse table is built, so the two cannot disagree. Decoding stops at the first fault
 * and gives back no bytes, only a reason if the caller asked for one.
 */
#include "engine/text/base64.h"

#include <array>
#include <cstdint>

namespace qh::text {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Unused slots hold -1 rather than 0, because 0 is the value of 'A'. The loop stops at 64 to leave
// out the string's terminating zero.
constexpr std::array<std::int8_t, 256> MakeReverse() {
  std::array<std::int8_t, 256> table{};
  for (auto& v : table) v = -1;
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  return table;
}
constexpr auto kReverse = MakeReverse();

std::optional<std::string> Fail(std::string* error, std::string what) {
  if (error) *error = std::move(what);
  return std::nullopt;
}

}  // namespace

std::string Base64Encode(std::string_view bytes) {
  std::string out;
  // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  // Goes through unsigned char first, or a byte above 127 would sign-extend and spoil the other
  // bits of the group.
  auto at = [&](size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[k])); };
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t n = at(i) << 16 | at(i + 1) << 8 | at(i + 2);
    out.push_back(kAlphabet[n >> 18]);
    out.push_back(kAlphabet[(n >> 12) & 63]);
    out.push_back(kAlphabet[(n >> 6) & 63]);
    out.push_back(kAlphabet[n & 63]);
  }
  const size_t rest = bytes.size() - i;
  // One left-over byte fills two characters, the second padded with zero bits: "M" becomes "TQ==".
  if (rest == 1) {
    const std::uint32_t n = at(i) << 16;
    out.push_back(kAlphabet[n >> 18]);
    out.push_back(kAlphabet[(n >> 12) & 63]);
    out.append("==");
  } else if (rest == 2) {
    // Two left-over bytes fill three characters: "Ma" becomes "TWE=".
    const std::uint32_t n = at(i) << 16 | at(i + 1) << 8;
    out.push_back(kAlphabet[n >> 18]);
    out.push_back(kAlphabet[(n >> 12) & 63]);
    out.push_back(kAlphabet[(n >> 6) & 63]);
    out.push_back('=');
  }
  return out;
}

std::optional<std::string> Base64Decode(std::string_view text, std::string* error) {
  if (text.size() % 4 != 0) return Fail(error, "Base64 length is not a multiple of 4");
  size_t pad = 0;
  // Counts two "=" at most. A third, or one earlier in the text, is looked up like any other
  // character and refused, as it is not in the alphabet.
  if (!text.empty() && text.back() == '=') pad = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    // Only the last group may be short; it then has 2 or 3 real characters, which give 1 or 2
    // bytes.
    const size_t chars = last ? 4 - pad : 4;
    std::uint32_t n = 0;
    for (size_t k = 0; k < 4; ++k) {
      std::int8_t v = 0;
      if (k < chars) {
        v = kReverse[static_cast<unsigned char>(text[i + k])];
        if (v < 0) return Fail(error, "invalid Base64 character at " + std::to_string(i + k));
      }
      // Padding positions shift in zeros, so the bytes always sit at the same places in the 24
      // bits. "TWF=" is refused below: its F leaves 0x40 in the low byte, where "TWE=" leaves 0.
      n = n << 6 | static_cast<std::uint32_t>(v);
    }
    out.push_back(static_cast<char>(n >> 16));
    if (chars > 2) out.push_back(static_cast<char>((n >> 8) & 0xFF));
    if (chars > 3) out.push_back(static_cast<char>(n & 0xFF));
    // Bits under the padding must be zero, or two texts would decode alike.
    if ((chars == 2 && (n & 0xFFFF) != 0) || (chars == 3 && (n & 0xFF) != 0)) {
      return Fail(error, "non-zero Base64 padding bits");
    }
  }
  return out;
}

}  // namespace qh::text
