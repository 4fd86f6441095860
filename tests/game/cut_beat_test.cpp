// The end of a game as a player sees it: the board is shown the moment the game logic
// says so (a dump has it active at once), but it stays invisible and takes no press while
// the cut's beat plays, and pops in after about 0.8 s; the game clock keeps its pace.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/dump.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/ui_system.h"
#include "game/cut_beat.h"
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
