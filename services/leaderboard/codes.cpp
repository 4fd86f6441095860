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

}  // namespace qh::lb
