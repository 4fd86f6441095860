// What a play screen shows of rewards and progress: a streak's "+N" labels stay readable
// (at most three at once, newest lowest), the streak counter follows the streak, the bar
// stands at the level's money over its target, and a cleared level has its moment and
// sound only when the level index rises.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "actors/hand_controller.h"
#include "engine/audio/audio_source.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/level_cleared_moment.h"
#include "game/reward_label_rise.h"
#include "game/streak_counter.h"
#include "play_fixture.h"

namespace qh::test {
namespace {

constexpr float kLegibleAlpha = 0.3f;

struct Label {
  int rank;
  float alpha;
  float centreY;  // canvas pixels, y down
};

std::vector<Label> RewardLabels() {
  std::vector<Label> out;
  GameObject* display = Find("RewardDisplay");
  if (!display) return out;
  for (const auto& child : display->children()) {
    auto* rise = child->GetComponent<RewardLabelRise>();
    auto* text = child->GetComponent<Text>();
    auto* rect = child->GetComponent<RectTransform>();
    if (rise && text && rect) out.push_back({rise->rank(), text->color.a, rect->CanvasRect().center().y});
  }
  return out;
}

class RewardHudTest : public PlayTest {
 protected:
  UIImage* BarFill() { return Find("LevelProgressFill")->GetComponent<UIImage>(); }
};

TEST_F(RewardHudTest, ALongStreakKeepsAtMostThreeLabelsLegibleNewestLowest) {
  LoadPlay();
  Frame(2);
  Input::FingerDown(0, {270.0f, 700.0f});
  size_t mostAlive = 0;
  int framesWithThree = 0;
  // Seed 1's first knife winds up after 2.5 s: let go before it.
  while (Time::timeAsDouble() < 2.3) {
    Frame();
    std::vector<Label> labels = RewardLabels();
    mostAlive = std::max(mostAlive, labels.size());
    std::vector<Label> legible;
    for (const Label& l : labels)
      if (l.alpha >= kLegibleAlpha) legible.push_back(l);
    ASSERT_LE(legible.size(), 3u) << "at " << Time::timeAsDouble() << " s with " << labels.size() << " labels";
    framesWithThree += legible.size() == 3;
    std::sort(legible.begin(), legible.end(), [](const Label& a, const Label& b) { return a.rank < b.rank; });
    for (size_t i = 1; i < legible.size(); ++i)
      EXPECT_LT(legible[i].centreY, legible[i - 1].centreY) << "an older label stands above a newer one";
  }
  Input::FingerUp(0);
  EXPECT_GE(mostAlive, 7u) << "the streak reached its steady rate (about nine labels a second)";
  EXPECT_GT(framesWithThree, 30) << "the three newest stay readable";

  // Once they have settled, the readable ones stand apart instead of on one spot.
  Frame(6);
  std::vector<Label> labels = RewardLabels();
  std::sort(labels.begin(), labels.end(), [](const Label& a, const Label& b) { return a.rank < b.rank; });
  ASSERT_GE(labels.size(), 3u);
  for (size_t i = 1; i < 3; ++i) EXPECT_GE(labels[i - 1].centreY - labels[i].centreY, 24.0f) << "rank " << i;
}

TEST_F(RewardHudTest, ATapsLabelReadsForMostOfItsSecond) {
  LoadPlay();
  Frame(2);
  Input::FingerDown(0, {270.0f, 700.0f});
  Frame();
  Input::FingerUp(0);
  Frame(2);
  ASSERT_EQ(RewardLabels().size(), 1u);
  Frame(32);  // half a second
  ASSERT_EQ(RewardLabels().size(), 1u);
  EXPECT_GE(RewardLabels()[0].alpha, 0.9f);
}

TEST_F(RewardHudTest, TheStreakCounterGrowsWithTheStreakAndGoesWhenItEnds) {
  LoadPlay();
  Frame(2);
  auto* counter = Find("StreakCounter")->GetComponent<StreakCounter>();
  Text* count = Find("StreakCount")->GetComponent<Text>();
  Input::FingerDown(0, {270.0f, 700.0f});
  int last = 0, before = 0;
  float lastScale = 0.0f;
  while (Time::timeAsDouble() < 2.3) {
    Frame();
    // The counter reads the hand in its own update, which may come first in a frame.
    const int streak = HandController::_insdence->extraScore;
    const int seen = counter->shown();
    if (std::max(streak, before) < 2) {
      EXPECT_EQ(seen, 0) << "one grab is no streak";
      EXPECT_EQ(count->color.a, 0.0f);
    } else if (seen >= 2) {
      EXPECT_TRUE(seen == streak || seen == before) << seen << " for a streak of " << streak;
      EXPECT_EQ(count->text, "x" + std::to_string(seen));
      if (seen != last) {
        EXPECT_GT(StreakCounter::ScaleFor(seen), lastScale) << seen;
        lastScale = StreakCounter::ScaleFor(seen);
        last = seen;
      }
    }
    before = streak;
  }
  EXPECT_GE(last, 10);
  Input::FingerUp(0);
  Frame();
  EXPECT_GT(count->color.a, 0.5f) << "the last count is still seen as the streak ends";
  Frame(40);
  EXPECT_EQ(count->color.a, 0.0f);
  EXPECT_EQ(counter->shown(), 0);
}

TEST_F(RewardHudTest, TheBarStandsAtTheLevelsMoneyOverItsTarget) {
  struct Case {
    int level;
    float share;  // of the level's target
  };
  for (const Case& c : {Case{0, 0.0f}, Case{0, 0.25f}, Case{0, 0.5f}, Case{4, 0.9f}, Case{30, 0.5f}}) {
    SCOPED_TRACE(c.level);
    SCOPED_TRACE(c.share);
    GameManager& g = LoadPlay(c.level);
    Frame(2);
    const GameData* row = g.Row(c.level);
    ASSERT_NE(row, nullptr);
    // Whole grabs of 10 below the target, so the level goes on.
    const int money = static_cast<int>(c.share * row->passMoney) / 10 * 10;
    g.currentMoney = money;
    Frame(64);
    EXPECT_NEAR(BarFill()->fillAmount, static_cast<float>(money) / row->passMoney, 0.002f);
  }
}

TEST_F(RewardHudTest, AClearedLevelHasItsMomentAndSoundAndTheBarStartsOver) {
  GameManager& g = LoadPlay();
  Frame(2);
  GameObject* banner = Find("LevelClearedUI");
  EXPECT_EQ(banner, nullptr) << "hidden while the level runs";
  auto* moment = Find("LevelClearedMoment")->GetComponent<LevelClearedMoment>();
  auto* source = moment->gameObject().GetComponent<AudioSource>();
  EXPECT_FALSE(source->isPlaying());

  g.currentMoney = g.Row(0)->passMoney;  // the target met, with the hand at rest
  ASSERT_TRUE(RunUntilTrue([&] { return g.currentLevel == 1; }, 1.0));
  Frame();
  EXPECT_TRUE(moment->showing());
  EXPECT_TRUE(Active(Ref<GameObject>(Find("LevelClearedUI"))));
  EXPECT_EQ(Find("LevelClearedNext")->GetComponent<Text>()->text, "Next: " + g.Row(1)->level);
  ASSERT_TRUE(source->clip);
  EXPECT_EQ(source->clip->name(), "LevelCleared");
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(BarFill()->fillAmount, 1.0f) << "full while the level is cleared";

  Frame(128);  // two seconds: the desk has changed, the moment is over
  EXPECT_FALSE(moment->showing());
  EXPECT_EQ(Find("LevelClearedUI"), nullptr);
  EXPECT_NEAR(BarFill()->fillAmount, 0.0f, 0.002f);
}

TEST_F(RewardHudTest, NoMomentAtAStartLevelOrANewGame) {
  GameManager& g = LoadPlay(3);
  auto* moment = Find("LevelClearedMoment")->GetComponent<LevelClearedMoment>();
  Frame(30);
  EXPECT_FALSE(moment->showing()) << "a game started at level index 3 cleared nothing";
  CutHand();
  Frame(2);
  g.ReStart();
  Frame(30);
  EXPECT_EQ(g.currentLevel, 0);
  EXPECT_FALSE(moment->showing()) << "a new game cleared nothing";
  EXPECT_FALSE(moment->gameObject().GetComponent<AudioSource>()->isPlaying());
}

}  // namespace
}  // namespace qh::test
