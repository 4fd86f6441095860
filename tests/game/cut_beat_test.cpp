// The end of a game as a player sees it: the board is shown the moment the game logic
// says so (a dump has it active at once), but it stays invisible and takes no press while
// the cut's beat plays, and pops in after about 0.8 s; the game clock keeps its pace.
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/dump.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/ui_system.h"
#include "actors/hand_controller.h"
#include "engine/render/camera.h"
#include "game/cut_beat.h"
#include "game/streak_counter.h"
#include "game/panel_pop_in.h"
#include "play_fixture.h"

namespace qh::test {
namespace {

class CutBeatTest : public PlayTest {
 protected:
  const CanvasGroup* Group(const Ref<GameObject>& board) { return board->GetComponent<CanvasGroup>(); }
  bool DumpShowsActive(const std::string& name) {
    const nlohmann::json dump = DumpWorld();
    for (const auto& o : dump["objects"])
      if (o["name"] == name) return o["active"];
    return false;
  }
};

TEST_F(CutBeatTest, TheBoardIsActiveAtOnceButShowsAndTakesPressesOnlyAfterTheBeat) {
  for (const char* scene : {"02_AdultMode", "03_ChildMode"}) {
    SCOPED_TRACE(scene);
    GameManager& g = LoadPlay(0, scene);
    RunUntilTrue([] { return false; }, 0.3);
    const double cutAt = Time::timeAsDouble();
    CutHand();
    ASSERT_TRUE(Active(g.SettleAccountsNotLBUI)) << "the game logic shows the board at once";
    EXPECT_TRUE(DumpShowsActive("SettleAccountsNotLBUI"));
    std::string error;
    double pressableAt = -1.0, visibleAt = -1.0;
    bool pressedEarly = false;
    while (Time::timeAsDouble() - cutAt < 2.0 && pressableAt < 0.0) {
      Frame();
      EXPECT_TRUE(Active(g.SettleAccountsNotLBUI));
      const CanvasGroup* group = Group(g.SettleAccountsNotLBUI);
      ASSERT_NE(group, nullptr);
      if (visibleAt < 0.0 && group->alpha > 0.0f) visibleAt = Time::timeAsDouble() - cutAt;
      if (CutBeat::Holding()) {
        EXPECT_EQ(group->alpha, 0.0f) << "seen during the beat";
        pressedEarly = pressedEarly || UISystem::Press("NotLBReStartBtn", &error);
      }
      if (group->interactable) pressableAt = Time::timeAsDouble() - cutAt;
    }
    EXPECT_FALSE(pressedEarly) << "a press reached the board before it showed";
    EXPECT_NEAR(visibleAt, 0.8, 0.1);
    ASSERT_GT(pressableAt, visibleAt);
    EXPECT_LT(pressableAt, 1.2);
    ASSERT_TRUE(UISystem::Press("NotLBReStartBtn", &error)) << error;
    EXPECT_TRUE(g.gameState) << "the new game began";
  }
}

// A held finger meets a real strike: the blade stands still for the hit-stop, then moves
// slowly; the view jolts and comes to rest, the edges flash and fade, the slash sounds.
TEST_F(CutBeatTest, TheCutStopsTheBladeJoltsTheViewAndFlashesTheEdges) {
  GameManager& g = LoadPlay();
  Input::FingerDown(0, {270.0f, 700.0f});
  const glm::vec3 home = Camera::main()->gameObject().transform.localPosition;
  ASSERT_TRUE(RunUntilTrue([] { return CutBeat::Holding(); }, 30.0)) << "a held hand is cut by a strike";
  Input::FingerUp(0);
  auto* beat = Find("CutBeat")->GetComponent<CutBeat>();
  ASSERT_TRUE(beat->flash && beat->slash);
  EXPECT_TRUE(beat->slash->isPlaying());
  Animator* blade = g.CurrentKnife ? g.CurrentKnife->GetComponent<Animator>() : nullptr;
  ASSERT_NE(blade, nullptr);
  const double start = Time::timeAsDouble();
  float earlyJolt = 0.0f, lateJolt = 1e9f, firstFlash = beat->flash->color.a;
  while (CutBeat::Holding()) {
    const double t = Time::timeAsDouble() - start;
    const float jolt = glm::length(Camera::main()->screenShake);
    EXPECT_EQ(Camera::main()->gameObject().transform.localPosition, home) << "the picture jolts, the camera stays";
    if (t + kStep < beat->hitStopSeconds) {  // the beat began a frame before this loop
      EXPECT_EQ(blade->speed, 0.0f) << "hit-stop at " << t;
      earlyJolt = std::max(earlyJolt, jolt);
    } else if (t > 0.6 * beat->beatSeconds) {
      lateJolt = std::min(lateJolt, jolt);
    }
    if (t > beat->flashSeconds + kStep) {
      EXPECT_FALSE(Active(Ref<GameObject>(&beat->flash->gameObject())));
    }
    Frame();
  }
  EXPECT_GT(firstFlash, 0.5f);
  EXPECT_GT(earlyJolt, 6.0f) << "a jolt that is felt (reference pixels)";
  EXPECT_LT(lateJolt, 1.0f) << "and eases out before the boards";
  EXPECT_EQ(Camera::main()->screenShake, glm::vec2(0.0f)) << "and ends where it began";
  EXPECT_EQ(blade->speed, 1.0f) << "the blade has its speed back";
}

// A revival starts the hand's streak over: the count from before the cut leaves the screen.
TEST_F(CutBeatTest, ARevivalClearsTheStreakCount) {
  GameManager& g = LoadPlay(6);
  g.isADLoad = true;
  HandController::_insdence->extraScore = 13;
  Frame(3);
  auto* streak = Find("StreakCounter") ? Find("StreakCounter")->GetComponent<StreakCounter>() : nullptr;
  ASSERT_NE(streak, nullptr);
  ASSERT_EQ(streak->shown(), 13);
  CutHand();
  ASSERT_TRUE(Active(g.RevivalPanal));
  g.GetReward();
  ASSERT_TRUE(g.gameState);
  RunUntilTrue([&] { return streak->shown() == 0; }, 1.0);
  EXPECT_EQ(streak->shown(), 0);
}

TEST_F(CutBeatTest, TheRevivalCountdownKeepsTheGameClockThroughTheBeat) {
  GameManager& g = LoadPlay(6);
  g.isADLoad = true;
  RunUntilTrue([] { return false; }, 0.3);
  const double cutAt = Time::timeAsDouble();
  CutHand();
  ASSERT_TRUE(Active(g.RevivalPanal));
  // Nobody watches: the game ends 7 s after the panel was shown, beat or no beat.
  ASSERT_TRUE(RunUntilTrue([&] { return !Active(g.RevivalPanal); }, 8.0));
  EXPECT_NEAR(Time::timeAsDouble() - cutAt, 7.0, 2.0 * kStep);
  EXPECT_TRUE(Active(g.SettleAccountsNotLBUI));
}

}  // namespace
}  // namespace qh::test
