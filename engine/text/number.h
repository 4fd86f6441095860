#pragma once
// Strict decimal parsing: the whole text must be the number, or nothing is parsed.
#include <cstdint>
#include <string>
#include <string_view>

namespace qh::text {

// Optional sign, then one or more digits; no spaces, no trailing characters; values
// outside the 32-bit range are refused. `out` is untouched on failure.
bool ParseInt32(std::string_view text, std::int32_t& out);

// Optional sign, digits with an optional decimal point, optional exponent. Infinity,
// NaN, hex and values beyond float range are refused. `out` is untouched on failure.
bool ParseFloat(std::string_view text, float& out);

// std::from_chars for a double in the general format, the whole text consumed (no plus
// sign, no "inf"), also where the standard library has only the integer forms (the
// browser build's libc++). `out` is untouched on failure.
bool FromChars(std::string_view text, double& out);

// std::to_chars for a float: the shortest text that reads back as the same value, also
// where the standard library has only the integer forms.
std::string ToChars(float value);

// A whole number written as an integer ("5000") or as a real ("5000.0", "5e3"), spaces
// around it allowed. One beyond the 32-bit range is refused, or, given `clamped`, read as
// the nearest bound with *clamped set. `out` is untouched on failure.
bool ParseWholeInt32(std::string_view text, std::int32_t& out, bool* clamped = nullptr);

}  // namespace qh::text
