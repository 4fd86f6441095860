#pragma once
// Runs the openssl command-line tool on bytes, for checking our codecs against it.
#include <string>
#include <string_view>
#include <vector>

namespace qh::text::testing {

// Writes `input` to a temp file, runs `openssl <args> -in <file>` and returns its stdout.
// Fails the calling test (and returns empty) when openssl exits non-zero.
std::string RunOpenssl(const std::vector<std::string>& args, std::string_view input);

std::string Hex(std::string_view bytes);

}  // namespace qh::text::testing
