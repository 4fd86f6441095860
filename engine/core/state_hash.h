#pragma once
// A digest of what a frame leaves behind: the clock, the pause, and every live object's
// name, active flag and local placement, in hierarchy order. Two runs of the same game on
// two builds agree on it frame by frame exactly when they compute the same bits. Every NaN
// counts as one value (builds may differ in a NaN's payload, never in play).
#include <cstdint>

namespace qh {

std::uint64_t HashWorldState();

}  // namespace qh
