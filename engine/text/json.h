#pragma once
// JSON access for replies and data files: parsing that reports instead of throwing, and
// the "text form" of a value that the leaderboard reader and level table work with.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace qh::text {

// Whole-text parse. On failure returns nullopt and, if asked, a one-line reason.
std::optional<nlohmann::json> ParseJson(std::string_view text, std::string* error = nullptr);

// Compact JSON text that never throws: text that is not valid UTF-8 has each broken
// sequence written as U+FFFD.
std::string DumpJson(const nlohmann::json& value, int indent = -1);

// The value for a message: its compact JSON, cut to about `maxBytes` (see Shortened in
// utf8.h). Only what is shown is walked, so a value nested a million deep costs no more
// than a flat one.
std::string ShortForm(const nlohmann::json& value, std::size_t maxBytes = 60);

// A string gives its content; an integer its decimal digits (300 -> "300"); any other
// number nlohmann's shortest round-trip text (0.5 -> "0.5"); a boolean "true"/"false".
// Null, objects and arrays have no text form.
std::optional<std::string> TextForm(const nlohmann::json& value);

// The member `key` of an object, or null when `value` is no object or lacks the key.
const nlohmann::json* Member(const nlohmann::json& value, std::string_view key);

}  // namespace qh::text
