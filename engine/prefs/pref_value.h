#pragma once
// What a settings key holds: one typed value, an integer or a text; or, found in a file
// written by something else, a value of neither kind, kept as its text form.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

namespace qh::prefs {

// A real, an integer past 32 bits or a blob: never written by the store, only kept.
struct Foreign {
  std::string text;
};

using Value = std::variant<std::int32_t, std::string, Foreign>;

// Lets a lookup by string_view find a std::string key without building one.
struct KeyHash {
  using is_transparent = void;
  size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
};
using ValueMap = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;

}  // namespace qh::prefs
