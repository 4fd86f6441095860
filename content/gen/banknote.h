#pragma once
// The banknote: a thin box lying on the desk and its green face with "100", printed
// inside a pale paper margin. Stacked, the notes' cut edges and the bank straps round
// them show on the stack's sides.
#include <cstddef>  // image.h uses size_t

#include "engine/image/image.h"
#include "engine/render/mesh_data.h"

namespace qh::gen {

constexpr float kBanknoteWidth = 0.30f;       // x
constexpr float kBanknoteStackStep = 0.002f;  // height between notes in a stack
constexpr float kBanknoteThickness = kBanknoteStackStep;  // y: stacked notes touch, edges do not overlap
constexpr float kBanknoteDepth = 0.15f;       // z

// Bottom face at y = 0. The top's uvs cover the whole texture, v = 0 (the picture's top
// row) at the far edge (-z), so the note reads upright from the player's seat. The cut
// edges are paper, light at the top and shaded at the bottom so stacked notes part; a
// strap runs across the long edges.
MeshData MakeBanknote();
// Two to one, as the note is; width is clamped to [16, 2048].
Image MakeBanknoteTexture(int width = 256);

}  // namespace qh::gen
