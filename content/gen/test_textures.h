#pragma once
// The five test textures of the developer scenes ("Textures/Texture1" to "Texture5"): each
// a plain pattern in its own colour with its number painted large, so a swap is seen at
// a glance and a screenshot tells which one is on.
#include <cstddef>  // image.h uses size_t

#include "engine/image/image.h"

namespace qh::gen {

constexpr int kTestTextureCount = 5;
// n from 1 to 5; another n logs a warning and gives texture 1.
Image MakeTestTexture(int n, int size = 256);

}  // namespace qh::gen
