#pragma once
// Colours are linear RGBA floats in [0, 1].
#include <glm/glm.hpp>

namespace qh {
using Color = glm::vec4;
namespace Colors {
inline constexpr Color White{1, 1, 1, 1};
inline constexpr Color Black{0, 0, 0, 1};
inline constexpr Color Clear{0, 0, 0, 0};
}  // namespace Colors
}  // namespace qh
