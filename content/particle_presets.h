#pragma once
// The game's particle looks, one row each in particle_presets.cpp: "Sparks" and
// "ToySparks" (a blade on the desk), "BloodDrops" and "ToyBloodDrops" (a cut),
// "Confetti" and "ConfettiGlow" (a record).
#include <string_view>

#include "engine/render/particle_system.h"

namespace qh::content {

// The look of that name; an unknown one logs an error and gives the engine's defaults.
const ParticleSettings& ParticlePreset(std::string_view name);

}  // namespace qh::content
