// The play screens through the real renderer (under Xvfb; skipped without a display): the
// heads-up labels, the revival countdown and the result board draw where they are laid
// out, and a player's name keeps its emoji in their own colours. With QH_SCREENSHOT_DIR
// set the frames are also written there as PNGs to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "content/gen/png.h"
#include "engine/ui/rect_transform.h"
#include "play_window_fixture.h"

namespace qh::test {
namespace {

struct Rgb {
  int r, g, b;
};

class PlayScreens : public PlayWindowTest {
 protected:
  void SetUp() override { SetUpWithWindow(kStep); }
  // Frames drawn by the window for `seconds` of game time; returns the last one.
  Image Draw(double seconds, const char* saveAs) {
    const double end = Time::timeAsDouble() + seconds;
    do {
      FrameLoop::RunFrame(*window_);
    } while (Time::timeAsDouble() + 1e-9 < end);
    Image img;
    EXPECT_TRUE(dynamic_cast<WindowPlatform&>(*window_).ReadFrame(img));
    if (const char* dir = std::getenv("QH_SCREENSHOT_DIR"); dir && *dir && saveAs)
      WritePng(img, std::string(dir) + "/" + saveAs);
    return img;
  }
  // A pixel in reference coordinates (the frame may be any size).
  static Rgb At(const Image& img, float x, float y) {
    const int px = static_cast<int>(x / 540.0f * img.width), py = static_cast<int>(y / 960.0f * img.height);
    const auto* p = img.at(px, py);
    return {p[0], p[1], p[2]};
  }
  static int Brightness(const Rgb& c) { return c.r + c.g + c.b; }
  GameManager& Load(int level) {
    EXPECT_TRUE(SceneManager::LoadSceneNow("02_AdultMode"));
    if (level) gm().currentLevel = level;
    Draw(0.5, nullptr);
    return gm();
  }

};

TEST_F(PlayScreens, TheHudTheRevivalCountdownAndTheResultBoardDrawWhereTheyAreLaidOut) {
  Application::SetArgument("start-level", "5");
  GameManager& g = Load(0);
  const Image play = Draw(0.5, "play.png");
  const Rgb coin = At(play, 34.0f, 42.0f);  // the coin in the money pill
  EXPECT_GT(coin.r, 180);
  EXPECT_GT(coin.g, 120);
  EXPECT_LT(coin.b, 120);
  const int deskCorner = Brightness(At(play, 20.0f, 900.0f));

  // The countdown: the orange ring around the digit, on a dimmed desk.
  g.isADLoad = true;
  CutHand();
  const Image revival = Draw(1.5, "revival.png");
  const Rgb ring = At(revival, 200.0f, 400.0f);
  EXPECT_GT(ring.r, 200);
  EXPECT_GT(ring.g, 100);
  EXPECT_LT(ring.b, 90);
  EXPECT_LT(Brightness(At(revival, 20.0f, 900.0f)), deskCorner * 2 / 3) << "the panel dims what is behind";
  EXPECT_EQ(TextOf(g.CountdownText), "4");

  // Declined: the not-placed board, a light card in the middle.
  g.NotThanksBtn();
  const Image board = Draw(0.3, "not_placed.png");
  const Rgb card = At(board, 270.0f, 560.0f);
  EXPECT_GT(Brightness(card), 700);
  EXPECT_LT(Brightness(At(board, 20.0f, 900.0f)), deskCorner * 2 / 3);
}

TEST_F(PlayScreens, AnEmojiInThePlayersNameKeepsItsColoursOnThePlacedBoard) {
  Seed(Ladder(30, 1000, 10));
  PlayerPrefs::SetString("LocalUserName", "Mia\xF0\x9F\x92\x99");  // a blue heart
  PlayerPrefs::SetInt("LocalUserScore", 720);
  PlayerPrefs::SetInt("LocalUserCountryID", 5);
  GameManager& g = Load(0);
  g.currentScore = 900;
  g.Lose();
  Image board;
  for (int i = 0; i < 20 && !(Active(g.SettleAccountsLBUI) && TextOf(g.nameLB) != ""); ++i) board = Draw(0.25, nullptr);
  board = Draw(0.5, "placed_emoji_name.png");
  ASSERT_TRUE(Active(g.SettleAccountsLBUI));
  ASSERT_EQ(TextOf(g.nameLB), "Mia\xF0\x9F\x92\x99");
  const UIRect r = CanvasRectOf(g.nameLB->gameObject());
  int blue = 0, ink = 0;
  for (float y = r.y; y < r.yMax(); y += 1.0f)
    for (float x = r.x; x < r.xMax(); x += 1.0f) {
      const Rgb p = At(board, x, y);
      blue += p.b > 170 && p.r < 110 && p.g < 170;
      ink += Brightness(p) < 150;
    }
  EXPECT_GT(ink, 150) << "the letters, in the board's ink";
  EXPECT_GT(blue, 150) << "the heart in its own blue, not a box and not tinted";
}

// The bar under the title: filled from its left end as far as the level's money goes,
// the dark track beyond it.
TEST_F(PlayScreens, TheProgressBarFillsAsFarAsTheMoneyGoes) {
  GameManager& g = Load(0);
  const int target = g.Row(0)->passMoney;
  struct Case {
    float share;
    float x;  // a point along the bar, which spans x 152..388 inside its rim at y 139
    bool filled;
  };
  for (const Case& c : {Case{0.0f, 160.0f, false}, Case{0.5f, 180.0f, true}, Case{0.5f, 360.0f, false},
                        Case{0.9f, 360.0f, true}}) {
    SCOPED_TRACE(c.share);
    SCOPED_TRACE(c.x);
    g.currentMoney = static_cast<int>(c.share * target) / 10 * 10;
    const Image frame = Draw(0.6, nullptr);
    const Rgb p = At(frame, c.x, 139.0f);
    if (c.filled) {
      EXPECT_GT(p.g, 150);
      EXPECT_GT(p.g, p.r + 40) << "green fill";
    } else {
      EXPECT_LT(p.g, p.r) << "the brown track over the desk";
      EXPECT_LT(Brightness(p), 260);
    }
  }
}

}  // namespace
}  // namespace qh::test
