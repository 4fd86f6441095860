#pragma once
// Country flags drawn from a compact table of shapes, and the leaderboard's medal cards.
#include <cstddef>  // image.h uses size_t
#include <string_view>

#include "engine/image/image.h"

namespace qh::gen {

int CountryCount();                              // 66
std::string_view CountryName(int countryIndex);  // English; "" when out of range
std::string_view CountryCode(int countryIndex);  // ISO 3166 alpha-2; "" when out of range

// Flags are designed at 3:2. An index out of range logs a warning and gives a neutral
// grey picture of the asked size.
Image MakeFlag(int countryIndex, int width = 96, int height = 64);

// A rounded card with a metallic gradient: 1 gold, 2 silver, 3 bronze; any other place
// gets a plain blue-grey card.
Image MakeRankingBackground(int place, int width = 512, int height = 96);

}  // namespace qh::gen
