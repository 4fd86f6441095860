#pragma once
// Engine-internal: every live collider, in creation order.
#include <vector>

namespace qh {
class Collider;
}

namespace qh::physics {
std::vector<Collider*>& Colliders();
}  // namespace qh::physics
