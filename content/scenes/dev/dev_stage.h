#pragma once
// A small lit stage for the developer scenes that show 3D things: a camera looking down
// at the origin from the front, a warm key light and soft ambient light.
#include "engine/core/scene.h"

namespace qh::content::dev {
void DevStage(Scene& scene);
}  // namespace qh::content::dev
