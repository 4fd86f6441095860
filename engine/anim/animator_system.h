#pragma once
namespace qh::Animators {
// Advances every enabled animator by dt game seconds and applies pending Play requests.
void StepAll(float dt);
}  // namespace qh::Animators
