/*
 * Copies one board entry into the row's widgets, skipping unset references, and picks the flag by
 * country index from the array the start menu fills.
 */
#include "leaderboard/score_cell2.h"

#include <memory>
#include <string>

#include "menu/start_script.h"

void ScoreCell2::SetModel(const UserData& data) {
  (void)goIndex;
  if (nameText) nameText->text = data.userName;
  if (scoreText) scoreText->text = std::to_string(data.score);
  if (verifiedMark) verifiedMark->SetActive(data.verified);
  if (!countryImg) return;
  std::shared_ptr<qh::Sprite> flag;
  if (StartScript* menu = StartScript::_instance.get()) {
    const auto& flags = menu->countrySpirteArr;
    // The sign test comes before the cast, since -1 would otherwise become a huge index.
    if (data.countryIndex >= 0 && static_cast<std::size_t>(data.countryIndex) < flags.size())
      flag = flags[static_cast<std::size_t>(data.countryIndex)];
  }
  countryImg->sprite = flag;
  // Without a sprite an image draws a plain box; no flag means nothing there.
  countryImg->SetEnabled(flag != nullptr);
}
