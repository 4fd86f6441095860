#include "ads/interstitial_pacing.h"

InterstitialPacing& InterstitialPacing::ThisRun() {
  static InterstitialPacing pacing;
  return pacing;
}

void InterstitialPacing::GameEnded(double seconds) {
  lastGameSeconds_ = seconds;
  ++gamesSinceAd_;
  playSinceAd_ += seconds;
}

// The games since the last ad count from the start, so the first game of a start never
// has one after it.
bool InterstitialPacing::TakeTurn() {
  const bool due = lastGameSeconds_ >= kShortestGameSeconds && gamesSinceAd_ >= kGamesBetween &&
                   playSinceAd_ >= kPlaySecondsBetween;
  if (due) {
    gamesSinceAd_ = 0;
    playSinceAd_ = 0.0;
  }
  return due;
}
