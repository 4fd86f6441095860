// The form check has no secret to guard, so the game's clients use it too, the browser
// build included, without the constant-time comparison's crypto library.
#include "services/leaderboard/codes.h"

namespace qh::lb {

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
