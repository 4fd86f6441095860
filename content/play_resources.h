#pragma once
// What the play scenes load by path or take as templates: desk textures "DeskTex/0..19",
// flags "CountryImg/1..66", ranking backgrounds "RankingBG/1..3", the reward label
// template "RewardScoreText", the money piece, the congratulation effect and the clips of
// the game controller's AudioClip list.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/prefab.h"

namespace qh::content {

inline constexpr int kDeskTextureCount = 20;
inline constexpr int kFlagCount = 66;

// Registers the paths above (safe to call more than once), and the child desks
// "ChildDeskTex/0..19": desk i in child mode's brighter colours.
void RegisterPlayResources();
std::string ChildDeskPath(int i);

// The game controller's clips: 0 cut, 1 congratulation, 2 (unused), 3 a boss arrives,
// 4 the knife hits the desk.
std::vector<std::shared_ptr<AudioClip>> PlayAudioClips();

// One banknote, named "money".
Prefab MoneyTemplate(bool childMode);
// Confetti and a burst of light, removing itself; named "Congratulation".
Prefab CongratulationTemplate();

}  // namespace qh::content
