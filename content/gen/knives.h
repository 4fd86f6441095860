#pragma once
// Knives and bosses. Each lies with its edge along x, pointing down (-y), flats toward
// +z and -z, handle toward +x. The origin is the middle of the edge, on the desk when the
// model sits at y = 0, so a drop there cuts straight across the fingers' path.
// Parts: "Blade" (the root), "Guard", "Handle", and for some bosses "Body" or "Grip".
// The child variants are toy-like: thick rounded blades in plastic colours; child
// bosses wear a friendly face.
#include <string_view>

#include "content/gen/model.h"
#include "engine/image/image.h"

namespace qh::gen {

int KnifeCount();
int BossCount();
std::string_view KnifeName(int i);
std::string_view BossName(int i);

// An index out of range logs a warning and gives the first knife (or boss).
Model MakeKnife(int i, bool child = false);
Model MakeBoss(int i, bool child = false);

// Side view on a transparent background, for previews and shop pictures.
Image RenderKnifePreview(const Model& knife, int width, int height);

}  // namespace qh::gen
