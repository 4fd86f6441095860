#pragma once
// The desk: a table 1.6 wide (x) by 2.4 deep (z), its top at y = 0 (the slab runs on past
// its far edge, to be seen), and its textures.
#include <cstddef>  // image.h uses size_t
#include <string_view>

#include "engine/image/image.h"
#include "engine/render/mesh_data.h"

namespace qh::gen {

constexpr float kDeskWidth = 1.6f;
constexpr float kDeskDepth = 2.4f;
// How far the slab's top runs on past the table's far edge (-z), only to be seen: the
// tallest screen, its picture as low as a notch can put it, looks about 1.25 beyond the
// edge. Play keeps to the table, kDeskWidth by kDeskDepth around the origin.
constexpr float kDeskRunOn = 1.4f;

// The top's uvs are square in world units: u runs 0..1 across the width and v 0..1.5
// down the table's depth (below 0 on the run-on), so textures repeat (they tile) rather
// than stretch.
MeshData MakeDesk();

int DeskTextureCount();  // 20
std::string_view DeskTextureName(int i);
// Tileable material picture; an unknown index logs a warning and gives texture 0.
Image MakeDeskTexture(int i, int size = 256);
// The index itself, or 0 with that warning.
int CheckedDeskIndex(int i);
// Rows [y0, y1) of desk texture i (0 when out of range) into a square img of any size.
void DrawDeskTextureRows(int i, Image& img, int y0, int y1);

}  // namespace qh::gen
