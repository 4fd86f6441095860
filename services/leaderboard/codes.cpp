#include "services/leaderboard/codes.h"

#include <openssl/crypto.h>

namespace qh::lb {

bool CodeMatches(std::string_view presented, std::string_view expected) {
  if (expected.empty()) return false;
  // The length of a code is not secret (its form is public); its characters are.
  if (presented.size() != expected.size()) {
    // Same amount of work as a real comparison, against itself.
    (void)CRYPTO_memcmp(expected.data(), expected.data(), expected.size());
    return false;
  }
  return CRYPTO_memcmp(presented.data(), expected.data(), expected.size()) == 0;
}

std::string CheckCodeForm(std::string_view code) {
  if (code.empty()) return "is empty";
  if (code.size() > 128) return "is longer than 128 characters";
  for (char c : code) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
              c == '-';
    if (!ok) return "may hold only letters, digits, '_' and '-'";
  }
  return {};
}

}  // namespace qh::lb
