#include "game/best_score_line.h"

#include <string>

#include "engine/prefs/player_prefs.h"
#include "game/game_manager.h"
#include "profile/prefs_keys.h"

void BestScoreLine::Start() {
  bestSeen_ = qh::PlayerPrefs::GetInt(PrefsKeys::UserBestScore, PrefsKeys::kUserBestScoreDefault);
}

// The board's logic has already stored a beaten best when the board shows.
void BestScoreLine::Update() {
  const GameManager* gm = GameManager::_instance.get();
  // Each game is measured against the best stored when it began (another board's game
  // may have raised it since this one last showed).
  const bool playing = gm && gm->gameState;
  if (playing && !playing_)
    bestSeen_ = qh::PlayerPrefs::GetInt(PrefsKeys::UserBestScore, PrefsKeys::kUserBestScoreDefault);
  playing_ = playing;
  const bool showing = board && board->activeInHierarchy();
  if (showing && !shown_ && line) {
    const int best = qh::PlayerPrefs::GetInt(PrefsKeys::UserBestScore, PrefsKeys::kUserBestScoreDefault);
    const bool beaten = gm && gm->currentScore > bestSeen_ && gm->currentScore > 0;
    line->text = beaten ? "New best!" : "Best: " + std::to_string(best);
    bestSeen_ = best;
  }
  shown_ = showing;
}
