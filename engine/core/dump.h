#pragma once
// The --dump view of the world: every object of the loaded scenes with its name, path,
// tag, activity, world position and what its components show.
#include <nlohmann/json.hpp>

namespace qh {
nlohmann::json DumpWorld();
}  // namespace qh
