#pragma once
// Effect pieces: sparks where the blade hits the desk, blood, confetti, blob shadows.
#include <cstddef>  // image.h uses size_t
#include <glm/glm.hpp>
#include <vector>

#include "engine/image/image.h"
#include "engine/render/mesh_data.h"

namespace qh::gen {

// A spark streak along +x: a white-hot head at the origin fading to a yellow, transparent
// tail at x = -1. Two crossed double-sided quads, so it reads from any side; scale it
// to the streak's length and point +x along the spark's velocity.
MeshData MakeSparkMesh();
// Sprite: an elongated hot glow (white core, yellow rim, soft alpha), wider than tall.
Image MakeSparkTexture(int size = 64);

// A drop of blood, about 1 tall from its round bottom at y = 0 to its tip; dark red.
MeshData MakeBloodDrop();
// The pool: a unit quad lying on the desk just above it (y = 0.0015) with uvs; white
// vertex colours, the picture gives the shape. Scale it up as the pool grows.
MeshData MakeBloodPool();
// Dark red blob with an irregular, soft edge and a faint wet highlight.
Image MakeBloodPoolTexture(int size = 128);

// One confetti piece: 0.03 x 0.018, double-sided, in the xy plane; white, to be tinted.
MeshData MakeConfettiQuad();
// Bright colours for tinting confetti.
const std::vector<glm::vec4>& ConfettiPalette();

// Where a wound-up blade will land: a long strip, a saturated red band with a dark core
// and a light rim, soft at both ends, so it reads on light and dark desks alike. Wider
// (u) than deep (v); lies along the blade.
Image MakeStrikeMarkTexture(int width = 128, int height = 32);
// A four-pointed glint: white-hot centre, pale gold rays, soft alpha.
Image MakeGlintTexture(int size = 64);

// White with a smooth radial alpha falloff: blob shadows (tinted black), glows.
Image MakeSoftDisk(int size = 64);

}  // namespace qh::gen
