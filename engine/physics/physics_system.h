#pragma once
namespace qh::Physics {
// Raises OnCollisionEnter for the contacts that began at the last Detect().
void DeliverPending();
// Tests overlaps of the current poses against the last frame's.
void Detect();
}  // namespace qh::Physics
