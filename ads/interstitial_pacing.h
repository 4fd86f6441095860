#pragma once
// When "Play again" may show a full-screen ad: never after the first game of a start nor
// after a short game, and at most one every few games and minutes of play, so the ad
// lands between sessions of play rather than between every try.
class InterstitialPacing {
 public:
  static constexpr double kShortestGameSeconds = 30.0;
  static constexpr int kGamesBetween = 3;
  static constexpr double kPlaySecondsBetween = 120.0;

  // The one pacing of this run of the game: it spans scene loads.
  static InterstitialPacing& ThisRun();

  // A game has ended after seconds of play (its result board shows).
  void GameEnded(double seconds);
  // Asked as the next game starts: true when an ad is due now, and then counted as shown.
  bool TakeTurn();

 private:
  double lastGameSeconds_ = 0.0;
  int gamesSinceAd_ = 0;
  double playSinceAd_ = 0.0;
};
