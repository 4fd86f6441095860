#pragma once
// zlib streams (RFC 1950) for replays, by stb's deflate and inflate: header-only, so the
// desktop and the browser build compress alike.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qh::replay {

std::string Deflate(std::string_view data);
// Exactly `size` bytes once inflated, or nothing (damaged, or another size).
std::optional<std::string> Inflate(std::string_view stream, std::size_t size);

}  // namespace qh::replay
