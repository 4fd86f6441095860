/*
 * Turns decimal text into numbers and floats back into text, accepting a parse only when the whole
 * text was consumed. The integer, float and whole-number parsers strip one leading plus before
 * converting, and the latter two share FromChars, which works in double. Results are built in a
 * local and copied to the out parameter last, so a refusal leaves the caller's value alone.
 * FromChars and ToChars have two bodies each, picked by whether the library defines
 * __cpp_lib_to_chars.
 */
#include "engine/text/number.h"

#include <algorithm>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace qh::text {
namespace {

// from_chars takes "-" but not "+"; strip a plus here and keep the rest strict.
std::string_view SkipPlus(std::string_view text) {
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    // Without this check "+-1" would go on as "-1" and parse; the empty view makes each caller
    // refuse it.
    if (!text.empty() && text.front() == '-') return {};  // "+-1"
  }
  return text;
}

}  // namespace

bool ParseInt32(std::string_view text, std::int32_t& out) {
  text = SkipPlus(text);
  if (text.empty()) return false;
  std::int32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
  // from_chars stops quietly at the first character it cannot use, so "12a" is caught by the end
  // check, while 2147483648 is caught by ec.
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  out = value;
  return true;
}

bool ParseFloat(std::string_view text, float& out) {
  text = SkipPlus(text);
  if (text.empty()) return false;
  // from_chars also reads "inf", "nan" and hex floats under other formats; only plain
  // decimal characters get through to it.
  bool digit = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c != '.' && c != '-' && c != '+' && c != 'e' && c != 'E') {
      return false;
    }
  }
  if (!digit) return false;
  double value = 0;
  // The range is tested in double because narrowing 1e39 to float would be undefined; a tiny 1e-60
  // passes and becomes zero.
  if (!FromChars(text, value) || !std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max())
    return false;
  out = static_cast<float>(value);
  return true;
}

bool FromChars(std::string_view text, double& out) {
#if defined(__cpp_lib_to_chars)
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  out = value;
  return true;
#else
  // strtod reads more forms than from_chars: let only from_chars's through.
  if (text.empty()) return false;
  size_t i = text.front() == '-' ? 1 : 0;
  bool mantissaDigit = false, dot = false, exponent = false, exponentDigit = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      (exponent ? exponentDigit : mantissaDigit) = true;
    } else if (c == '.' && !dot && !exponent) {
      dot = true;
    } else if ((c == 'e' || c == 'E') && mantissaDigit && !exponent) {
      exponent = true;
      // The sign is consumed along with the letter, as no other place past the start allows one;
      // "1e+" then fails below for want of an exponent digit.
      if (i + 1 < text.size() && (text[i + 1] == '-' || text[i + 1] == '+')) ++i;
    } else {
      return false;
    }
  }
  if (!mantissaDigit || (exponent && !exponentDigit)) return false;
  const std::string copy(text);
  char* end = nullptr;
  // strtod reports overflow only through errno and never clears it, so an old ERANGE would refuse
  // a good number.
  errno = 0;
  const double value = std::strtod(copy.c_str(), &end);
  if (end != copy.c_str() + copy.size() || errno == ERANGE) return false;
  out = value;
  return true;
#endif
}

std::string ToChars(float value) {
  char buf[32];
#if defined(__cpp_lib_to_chars)
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return ec == std::errc() ? std::string(buf, end) : std::string();
#else
  // Nine significant digits tell any two floats apart, so the loop finds a match for every finite
  // value; 0.1f already stops at precision 1.
  for (int precision = 1; precision <= 9; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*g", precision, static_cast<double>(value));
    if (std::strtof(buf, nullptr) == value) break;
  }
  return buf;
#endif
}

bool ParseWholeInt32(std::string_view text, std::int32_t& out, bool* clamped) {
  if (clamped) *clamped = false;
  const auto b = text.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return false;
  text = text.substr(b, text.find_last_not_of(" \t\r\n") - b + 1);
  // Plain integers end here; "5e3", "5000.0" and out-of-range digits such as "3000000000" go on to
  // the double path.
  if (ParseInt32(text, out)) return true;
  std::string_view t = SkipPlus(text);
  for (char c : t) {
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return false;
  }
  double value = 0;
  if (t.empty() || !FromChars(t, value) || !std::isfinite(value) || value != std::floor(value)) return false;
  const bool beyond = value < -2147483648.0 || value > 2147483647.0;
  if (beyond && !clamped) return false;
  if (clamped) *clamped = beyond;
  // Clamping comes before the cast, which is undefined out of range: "3e9" gives 2147483647 with
  // *clamped true.
  out = static_cast<std::int32_t>(std::clamp(value, -2147483648.0, 2147483647.0));
  return true;
}

}  // namespace qh::text
