#pragma once
// What the start scene loads by path or draws with: the flags "CountryImg/1..66" and the
// ranking backgrounds "RankingBG/1..3" (shared with play), the shop's hand pictures
// "HandIcon/<hand name>", and the menu's icons.
#include <memory>
#include <string>
#include <string_view>

#include "engine/image/texture.h"

namespace qh::content {

// Registers the paths above (safe to call more than once).
void RegisterStartResources();
std::string HandIconPath(std::string_view hand);
// Before a window opens: the hand's picture drawn and stored on a worker unless it is
// stored already (BakeAhead); false, and nothing, for a name that is no hand.
bool BakeHandIconAhead(std::string_view hand);

// "Gear", "Cross", "Lock", "Tick", "Trophy", "Speaker", "Note", "SwitchOn", "SwitchOff";
// null for any other name.
std::shared_ptr<Sprite> MenuIcon(std::string_view name);

}  // namespace qh::content
