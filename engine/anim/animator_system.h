#pragma once
// The animator step of the frame loop (step 7, after Update, routines and calls).
namespace qh::Animators {
// Applies pending Play requests and advances every active, enabled Animator and
// Animation by dt game seconds, writing their poses and firing their events.
void StepAll(float dt);
}  // namespace qh::Animators
