#include "engine/physics/physics_system.h"

namespace qh::Physics {
void DeliverPending() {}
void Detect() {}
}  // namespace qh::Physics
