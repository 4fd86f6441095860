/*
 * Decodes the name to code points and accepts it only if each one lies in an allowed range.
 */
#include "profile/name_rule.h"

#include <optional>
#include <string>

#include "engine/text/utf8.h"

namespace {

bool LegalChar(char32_t c) {
  return (c >= U'\u4E00' && c <= U'\u9FA5') || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') ||
         (c >= U'0' && c <= U'9');
}

}  // namespace

bool IsLegalPlayerName(std::string_view utf8) {
  std::optional<std::u32string> codePoints = qh::text::DecodeUtf8(utf8);
  // An empty name would otherwise pass, as the loop finds nothing to reject.
  if (!codePoints || codePoints->empty()) return false;
  for (char32_t c : *codePoints)
    if (!LegalChar(c)) return false;
  return true;
}
