#pragma once
// What the play scenes load by path or take as templates: desk textures "DeskTex/0..19",
// flags "CountryImg/1..66", ranking backgrounds "RankingBG/1..3", the reward label
// template "RewardScoreText", the money piece and the congratulation effect. Sounds are
// in content/sound_clips.h.
#include <string>

#include "engine/core/prefab.h"

namespace qh::content {

inline constexpr int kDeskTextureCount = 20;
inline constexpr int kFlagCount = 66;

// Registers the paths above (safe to call more than once), and the child desks
// "ChildDeskTex/0..19": desk i in child mode's brighter colours.
void RegisterPlayResources();
std::string ChildDeskPath(int i);

// One banknote, named "money".
Prefab MoneyTemplate(bool childMode);
// Confetti and a burst of light, removing itself; named "Congratulation".
Prefab CongratulationTemplate();

}  // namespace qh::content
