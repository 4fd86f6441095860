#pragma once
// What a settings key holds: one typed value, an integer or a text.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

namespace qh::prefs {

using Value = std::variant<std::int32_t, std::string>;

// Lets a lookup by string_view find a std::string key without building one.
struct KeyHash {
  using is_transparent = void;
  size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
};
using ValueMap = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;

}  // namespace qh::prefs
