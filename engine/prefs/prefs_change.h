#pragma once
// Several settings changed as one: the store takes every step or none. A purchase is one
// such change (spend the price, mark the item owned, choose it), so a crash or a refusal
// between its writes can never leave the money gone and the item not owned.
//
// Steps are applied in order to what the store holds when the change is committed: an
// add adds to the stored total, not to a total the caller read earlier, so two pages or
// processes adding at once both count.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/prefs/pref_value.h"

namespace qh {

namespace prefs {

struct Step {
  enum class Kind {
    kSet,             // value := `value`
    kAdd,             // integer += `value`, stopping at the ends of the 32-bit range
    kSpendIfAtLeast,  // integer -= `value` when it holds at least `value`; else the change fails
  };
  Kind kind;
  std::string key;
  Value value;
};

// The integer a value stands for: an integer, or a text or foreign value that holds a
// whole number, one beyond the 32-bit range read as the nearest bound (and *clamped set).
std::optional<std::int32_t> WholeNumber(const Value& value, bool* clamped = nullptr);

// Applies `steps` to `values`, all or nothing: false (and `values` untouched) when a spend
// finds too little. A key whose value reads as no whole number counts as 0 for an add
// and as too little for a spend.
bool ApplySteps(const std::vector<Step>& steps, ValueMap& values);

}  // namespace prefs

class PrefsChange {
 public:
  PrefsChange& SetInt(std::string_view key, std::int32_t value);
  PrefsChange& SetString(std::string_view key, std::string_view value);
  PrefsChange& AddInt(std::string_view key, std::int32_t amount);
  PrefsChange& SpendIfAtLeast(std::string_view key, std::int32_t amount);

  const std::vector<prefs::Step>& steps() const { return steps_; }

 private:
  std::vector<prefs::Step> steps_;
};

}  // namespace qh
