/*
 * Queues edits to keyed values and later plays them, in call order, over a map. The PrefsChange
 * methods only append a step and return the object for chaining; nothing is checked until
 * ApplySteps runs. ApplySteps reads numbers through WholeNumber and gathers results in a scratch
 * map, merged once every step has passed.
 */
#include "engine/prefs/prefs_change.h"

#include "engine/core/saturate.h"
#include "engine/text/number.h"

namespace qh {
namespace prefs {

std::optional<std::int32_t> WholeNumber(const Value& value, bool* clamped) {
  if (clamped) *clamped = false;
  if (const auto* i = std::get_if<std::int32_t>(&value)) return *i;
  const std::string& text =
      std::holds_alternative<std::string>(value) ? std::get<std::string>(value) : std::get<Foreign>(value).text;
  std::int32_t n = 0;
  bool beyond = false;
  if (!text::ParseWholeInt32(text, n, &beyond)) return std::nullopt;
  if (clamped) *clamped = beyond;
  return n;
}

bool ApplySteps(const std::vector<Step>& steps, ValueMap& values) {
  // Worked out on the side first, so a failing step leaves nothing half done.
  ValueMap changed;
  // Looks at earlier steps' results first, so steps on one key build on each other: with 100 held,
  // add 50 then spend 120 sees 150 and leaves 30.
  auto current = [&](const std::string& key) -> const Value* {
    if (auto it = changed.find(key); it != changed.end()) return &it->second;
    if (auto it = values.find(key); it != values.end()) return &it->second;
    return nullptr;
  };
  for (const Step& step : steps) {
    if (step.kind == Step::Kind::kSet) {
      changed[step.key] = step.value;
      continue;
    }
    // std::get throws on a non-integer; AddInt and SpendIfAtLeast queue only integers.
    const std::int32_t amount = std::get<std::int32_t>(step.value);
    const Value* held = current(step.key);
    const std::optional<std::int32_t> n = held ? WholeNumber(*held) : std::optional<std::int32_t>(0);
    if (step.kind == Step::Kind::kAdd) {
      changed[step.key] = SaturatingAdd(n.value_or(0), amount);
    } else {
      // A negative amount is refused because subtracting it would raise the total. Past this check
      // the difference lies between 0 and *n, so it cannot overflow.
      if (!n || amount < 0 || *n < amount) return false;
      changed[step.key] = *n - amount;
    }
  }
  for (auto& [key, value] : changed) values.insert_or_assign(key, std::move(value));
  return true;
}

}  // namespace prefs

PrefsChange& PrefsChange::SetInt(std::string_view key, std::int32_t value) {
  steps_.push_back({prefs::Step::Kind::kSet, std::string(key), value});
  return *this;
}

PrefsChange& PrefsChange::SetString(std::string_view key, std::string_view value) {
  steps_.push_back({prefs::Step::Kind::kSet, std::string(key), std::string(value)});
  return *this;
}

PrefsChange& PrefsChange::AddInt(std::string_view key, std::int32_t amount) {
  steps_.push_back({prefs::Step::Kind::kAdd, std::string(key), amount});
  return *this;
}

PrefsChange& PrefsChange::SpendIfAtLeast(std::string_view key, std::int32_t amount) {
  steps_.push_back({prefs::Step::Kind::kSpendIfAtLeast, std::string(key), amount});
  return *this;
}

}  // namespace qh
