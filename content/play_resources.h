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

// Registers the paths above (safe to call more than once), the desks in the adult look.
void RegisterPlayResources();
// Points "DeskTex/0..19" at one look: the adult desks, or child mode's brighter ones.
// Every scene that shows a desk says which; each look is built once.
void RegisterDeskTextures(bool childMode);
// With a window, starts baking desk `index` of that look on a worker, so the first frame
// that shows it finds it (or nearly) done; headless, or when it is made already, nothing.
void BakeDeskEarly(int index, bool childMode);
// Before a window opens: the first desk of that look (the menu's backdrop), drawn and
// stored on a worker at a first frame's size unless it is stored already (BakeAhead).
void BakeFirstDeskAhead(bool childMode);

// One banknote, named "money".
Prefab MoneyTemplate(bool childMode);
// Confetti and a burst of light, removing itself; named "Congratulation".
Prefab CongratulationTemplate();

}  // namespace qh::content
