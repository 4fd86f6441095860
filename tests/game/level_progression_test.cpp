// Level changes in a real play scene: the pause while the desk plays "NextLevel", the new
// stack 1.6 s after the target, desk textures on odd levels, knives, the six bosses and
// their copies, the final stage, the money stack, a restart and the developer button.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/assets/resources.h"
#include "engine/audio/audio_source.h"
#include "engine/input/input.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/rect_transform.h"
#include "play_fixture.h"

namespace qh::test {
namespace {

// The fixture drives a play scene through level changes and reads the result back from the game
// manager. A change is set off by raising currentMoney to the target or by CheatingMode(). Frames
// are then stepped while the desk's animator is in "NextLevel", and only after that are knife,
// stack, texture and flags compared with the level's row in gameDataList. The helpers call gm()
// afresh each time, so they still work after a test loads another scene.
class LevelTest : public PlayTest {
 protected:
  bool DeskIn(const char* state) { return gm().DeskAnimator->GetCurrentAnimatorStateInfo(0).IsName(state); }
  // A bare pointer, used to tell by address whether the desk still shows the same texture object.
  const Texture* DeskTexture() { return gm().deskMeshRenderer->material->mainTexture.get(); }
  // Being in "HandIdle" is not enough: a tenth of the clip must have run, so a test starts from a
  // settled hand and not from the frame that entered the state.
  bool HandIdleAWhile() {
    auto info = gm()._HandAnimator->GetCurrentAnimatorStateInfo(0);
    return info.IsName("HandIdle") && info.normalizedTime > 0.1f;
  }
  // Presses the developer button and runs until the desk's level change is over.
  void Cheat() {
    gm().CheatingMode();
    // The level has moved on already, but the desk needs this frame to enter "NextLevel". Without
    // it the wait below would find the state absent and end before the change began.
    Frame();
    ASSERT_TRUE(RunWhile([&] { return DeskIn("NextLevel"); }, 5.0));
  }
  // True for 4, 9, 14, 19, 24 and 29. For example, 14 - 4 = 10 divides by 5, while 30 - 4 = 26
  // does not.
  static bool IsBossLevel(int level) { return level >= 4 && level <= 29 && (level - 4) % 5 == 0; }
  // An ordinary level may bring any of these knives, so tests ask whether the name is in the set
  // and not which one it is.
  std::set<std::string> KnifeNames() {
    std::set<std::string> names;
    for (const auto& k : gm().Knifes) names.insert(k.name());
    return names;
  }
};

// The desk paths are shared by both modes: each play scene names its own look, and the
// start menu, loaded after a child game, shows the adult desk again.
TEST_F(LevelTest, EachModeDrawsItsOwnDesksWhateverCameBefore) {
  struct Case {
    const char* scene;
    const char* look;
  };
  // The child scene comes both before and after the adult one, so a desk left over from the other
  // mode would show up in either direction.
  const Case cases[] = {{"03_ChildMode", "ChildDeskTex/"}, {"02_AdultMode", "DeskTex/"}, {"03_ChildMode", "ChildDeskTex/"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    LoadPlay(0, c.scene);
    ASSERT_EQ(gm().deskTexLists.size(), 20u);
    for (const auto& texture : gm().deskTexLists) {
      ASSERT_TRUE(texture);
      EXPECT_TRUE(texture->name().starts_with(c.look)) << texture->name();
    }
    EXPECT_TRUE(DeskTexture()->name().starts_with(c.look)) << DeskTexture()->name();
  }
  ASSERT_TRUE(SceneManager::LoadSceneNow("01_Start"));
  // The last scene played was the child one, so the shared path has to resolve to the adult
  // texture again here.
  EXPECT_EQ(Resources::Load<Texture>("DeskTex/0")->name(), "DeskTex/0");
}

TEST_F(LevelTest, ReachingTheTargetPausesPlayDuringNextLevelAndBringsTheStack1Point6SecondsLater) {
  GameManager& g = LoadPlay(3);
  ASSERT_TRUE(RunUntilTrue([&] { return HandIdleAWhile(); }, 2.0));
  // The new stack is noticed below by its size, so rows 3 and 4 of the table must have different
  // targets.
  const size_t oldStack = g.moneyList.size();
  ASSERT_EQ(oldStack, static_cast<size_t>(LevelFromJson::gameDataList[3].passMoney / 10));
  const Texture* desk = DeskTexture();

  g.currentMoney = LevelFromJson::gameDataList[3].passMoney;
  Frame();
  // Taken after the frame that saw the target reached, so the delays below count from the level
  // change itself.
  const double reached = Time::timeAsDouble();
  EXPECT_EQ(g.currentLevel, 4);
  EXPECT_EQ(g.currentMoney, 0);
  EXPECT_FALSE(g.gameState);
  EXPECT_TRUE(Logged("进入下一关！"));
  EXPECT_EQ(TextOf(g.LevelMeshPro), LevelFromJson::gameDataList[4].level);
  EXPECT_EQ(g._kCutIntervalMax, LevelFromJson::gameDataList[4].kCutIntervalMax);

  // While the desk plays "NextLevel", every tick stops play, whoever sets it running.
  double stackAt = -1.0;
  int pausedTicks = 0;
  Frame();
  ASSERT_TRUE(DeskIn("NextLevel"));
  while (DeskIn("NextLevel")) {
    // Play is switched on by hand before each frame, so the check after it proves that the tick
    // itself stops play and not merely that the flag was left off.
    g.gameState = true;
    Frame();
    // The frame that leaves "NextLevel" no longer has to stop play, so it is neither checked nor
    // counted.
    if (DeskIn("NextLevel")) {
      EXPECT_FALSE(g.gameState) << "at " << Time::timeAsDouble();
      ++pausedTicks;
    }
    // Records the first frame with a different stack size; once stackAt is set, later frames leave
    // it alone.
    if (stackAt < 0 && g.moneyList.size() != oldStack) stackAt = Time::timeAsDouble();
    ASSERT_LT(Time::timeAsDouble(), reached + 5.0);
  }
  EXPECT_GT(pausedTicks, 60);
  EXPECT_TRUE(g.gameState) << "play resumes once the desk's animation is over";
  ASSERT_GT(stackAt, 0.0);
  // Times are read at frame ends, so the stack may be seen up to a step late; half a step more
  // covers rounding.
  EXPECT_NEAR(stackAt - reached, 1.6, 1.5 * kStep);
  EXPECT_EQ(g.moneyList.size(), static_cast<size_t>(LevelFromJson::gameDataList[4].passMoney / 10));

  // Level 4 is the first boss: warning, sound, boss under "Weapons" and its copy under
  // "BossCopy"; the desk keeps its texture (4 is even).
  EXPECT_TRUE(g.BossComeUI->activeSelf());
  ASSERT_TRUE(g.gameAudio->clip);
  EXPECT_EQ(g.gameAudio->clip.get(), g.AudioClip[3].get());
  ASSERT_TRUE(g.CurrentKnife);
  ASSERT_TRUE(g.bossCopyGO);
  EXPECT_EQ(g.CurrentKnife->name, g.Bosses[0].name());
  EXPECT_EQ(g.bossCopyGO->name, g.Bosses[0].name());
  EXPECT_EQ(g.CurrentKnife->parent()->name, "Weapons");
  EXPECT_EQ(g.bossCopyGO->parent()->name, "BossCopy");
  EXPECT_EQ(FindGameObjectsWithTag("Weapon").size(), 2u);
  // The log below shows index 0 for this boss, while the field already stands at 1 for the next
  // one.
  EXPECT_EQ(g.numIndex, 1);
  EXPECT_EQ(DeskTexture(), desk);
  EXPECT_TRUE(Logged("numIndex: 0"));
  EXPECT_TRUE(Logged("第4关BOSS"));
  EXPECT_TRUE(Logged("当前武器名称：" + g.Bosses[0].name()));
  RunUntil(Time::timeAsDouble() + 1.5);
  EXPECT_FALSE(g.BossComeUI->activeSelf());

  // Index 4 to 5: boss and copy go, an ordinary knife comes.
  ASSERT_TRUE(RunUntilTrue([&] { return HandIdleAWhile(); }, 3.0));
  g.currentMoney = LevelFromJson::gameDataList[4].passMoney;
  // Money set by hand needs one frame to change the level and a second for the desk to enter
  // "NextLevel".
  Frame(2);
  ASSERT_TRUE(RunWhile([&] { return DeskIn("NextLevel"); }, 5.0));
  EXPECT_EQ(g.currentLevel, 5);
  EXPECT_FALSE(g.bossCopyGO);
  ASSERT_TRUE(g.CurrentKnife);
  EXPECT_TRUE(KnifeNames().count(g.CurrentKnife->name)) << g.CurrentKnife->name;
  EXPECT_EQ(FindGameObjectsWithTag("Weapon").size(), 1u);
  EXPECT_TRUE(LoggedContaining("每关的 Destroy： " + g.Bosses[0].name()));
}

TEST_F(LevelTest, CheatingWalksEveryLevelWithDeskTexturesOnOddLevelsSixBossesAndTheClearedBoard) {
  GameManager& g = LoadPlay();
  const std::vector<lb::Entry> boardBefore = BoardEntries();
  int oddChanges = 0;
  for (int level = 1; level <= 30; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    const Texture* before = DeskTexture();
    Cheat();
    ASSERT_EQ(g.currentLevel, level);
    if (level % 2 == 0 || level == 30) {
      EXPECT_EQ(DeskTexture(), before) << "even levels keep the desk";
    } else if (DeskTexture() != before) {
      // Counted, not demanded, because an odd level may draw the texture already on the desk.
      ++oddChanges;
    }
    // The final stage stops play and opens the board, so it has its own checks after the loop.
    if (level == 30) break;
    ASSERT_TRUE(g.CurrentKnife);
    EXPECT_EQ(g.CurrentKnife->parent()->name, "Weapons");
    if (IsBossLevel(level)) {
      // Level 4 gives boss 0, level 9 gives 1, and level 29 gives 5, the last of the six.
      const int boss = (level - 4) / 5;
      EXPECT_EQ(g.CurrentKnife->name, g.Bosses[boss].name());
      ASSERT_TRUE(g.bossCopyGO);
      EXPECT_EQ(g.bossCopyGO->name, g.Bosses[boss].name());
      EXPECT_EQ(g.bossCopyGO->parent()->name, "BossCopy");
      EXPECT_EQ(FindGameObjectsWithTag("Weapon").size(), 2u);
    } else {
      EXPECT_FALSE(g.bossCopyGO);
      EXPECT_TRUE(KnifeNames().count(g.CurrentKnife->name)) << g.CurrentKnife->name;
      EXPECT_EQ(FindGameObjectsWithTag("Weapon").size(), 1u);
    }
    EXPECT_TRUE(g.gameState);
  }
  // There are fifteen odd levels from 1 to 29, so up to five may repeat the texture before them.
  EXPECT_GE(oddChanges, 10) << "odd levels pick one of 20 textures (a repeat is allowed)";
  EXPECT_EQ(g.numIndex, 6);

  // The final stage: "Max", row 30's stack, the congratulation and the cleared board.
  EXPECT_EQ(TextOf(g.LevelMeshPro), "Max");
  EXPECT_EQ(g.moneyList.size(), static_cast<size_t>(LevelFromJson::gameDataList[30].passMoney / 10));
  EXPECT_TRUE(Logged("通关！"));
  EXPECT_FALSE(g.gameState);
  EXPECT_NE(Find("Congratulation"), nullptr);
  EXPECT_EQ(g.gameAudio->clip.get(), g.AudioClip[1].get());
  EXPECT_TRUE(Active(g.SettleAccountsLBUI));
  EXPECT_TRUE(Active(g.LBUIGameClearance));
  EXPECT_FALSE(Active(g.LBUIcongratulation));
  EXPECT_FALSE(Active(g.SettleAccountsNotLBUI));
  // Play stays stopped on the board.
  RunUntil(Time::timeAsDouble() + 2.0);
  EXPECT_FALSE(g.gameState);
  EXPECT_EQ(BoardEntries().size(), boardBefore.size()) << "a cleared game goes nowhere";
}

TEST_F(LevelTest, TheFinalStageHasNoNextLevelEvenWhenTheButtonIsPressedDuringItsAnimation) {
  GameManager& g = LoadPlay(29);
  g.CheatingMode();  // to 30
  // Ten frames in, the desk is still animating the change to 30 when the next presses come.
  Frame(10);
  g.CheatingMode();  // nothing after the final stage
  g.CheatingMode();
  ASSERT_TRUE(RunWhile([&] { return DeskIn("NextLevel"); }, 5.0));
  EXPECT_EQ(g.currentLevel, 30);
  EXPECT_TRUE(Active(g.LBUIGameClearance));
  EXPECT_EQ(CountLogged("通关！"), 1) << "the game is cleared once";
}

TEST_F(LevelTest, AGameStartedAtTheFinalStageEndsAsClearedWhenItsTargetIsReached) {
  GameManager& g = LoadPlay(30);
  ASSERT_TRUE(g.gameState);
  g.currentMoney = LevelFromJson::gameDataList[30].passMoney;
  // An amount unlike the target, so the "+420" below can be traced to this field.
  g.thisTimeearnTotalMoney = 420;
  ASSERT_TRUE(RunUntilTrue([&] { return Active(g.LBUIGameClearance); }, 6.0)) << "play must not stay stopped";
  EXPECT_EQ(g.currentLevel, 30);
  EXPECT_FALSE(g.gameState);
  EXPECT_EQ(CountLogged("通关！"), 1);
  EXPECT_EQ(TextOf(Ref<Text>(Find("GCMoneyText")->GetComponent<Text>())), "+420");
}

// The developer's button with real touches at its place on screen.
class DevButtonTest : public LevelTest {
 protected:
  GameManager& LoadWithButton(int level = 0) {
    // Set before the scene loads, so the scene comes up with the argument in place.
    Application::SetArgument("dev", "1");
    GameManager& g = LoadPlay(level);
    EXPECT_TRUE(Active(g.CheatingModeBtn));
    return g;
  }
  void Tap(glm::vec2 at, int holdFrames = 2) {
    Input::FingerDown(0, at);
    Frame(holdFrames);
    Input::FingerUp(0);
    Frame(2);
  }
  glm::vec2 ButtonCentre() { return CanvasRectOf(*gm().CheatingModeBtn).center(); }
  // This really presses the button when it can, so a true result also moves the game on one level.
  // Count each call when checking currentLevel.
  bool Pressable() {
    std::string error;
    return UISystem::Press("CheatingModeBtn", &error);
  }
};

TEST_F(DevButtonTest, ATouchOnTheButtonPressesItAndGrabsNothing) {
  GameManager& g = LoadWithButton();
  const std::size_t pieces = g.moneyList.size();
  // Held long enough for a streak of grabs if the hand took it.
  Tap(ButtonCentre(), 90);
  EXPECT_EQ(g.currentLevel, 1) << "the button was pressed";
  EXPECT_EQ(g.currentScore, 0) << "and the hand took nothing";
  EXPECT_EQ(g.moneyList.size(), pieces);
  ASSERT_TRUE(RunWhile([&] { return DeskIn("NextLevel"); }, 5.0));
  // A touch elsewhere still grabs.
  RunUntil(Time::timeAsDouble() + 2.0);
  Tap({270.0f, 700.0f});
  EXPECT_EQ(g.currentScore, 10);
}

TEST_F(DevButtonTest, ACutHidesTheButtonUntilANewGame) {
  Seed(Ladder(30, 3000, 50));
  GameManager& g = LoadWithButton(3);
  CutHand();
  EXPECT_FALSE(Active(g.CheatingModeBtn));
  EXPECT_FALSE(Pressable());
  RunUntil(Time::timeAsDouble() + 3.0);
  EXPECT_EQ(g.currentLevel, 3) << "nothing moves on behind the board";
  g.ReStart();
  EXPECT_TRUE(Active(g.CheatingModeBtn));
  EXPECT_TRUE(Pressable());
  // ReStart went back to level 0; the successful Pressable() above made it 1.
  EXPECT_EQ(g.currentLevel, 1);
}

TEST_F(DevButtonTest, ItStaysDuringALevelChangeAndAPressThereSkipsOneMoreLevel) {
  GameManager& g = LoadWithButton();
  ASSERT_TRUE(Pressable());
  RunUntil(Time::timeAsDouble() + 0.5);
  ASSERT_TRUE(DeskIn("NextLevel"));
  EXPECT_TRUE(Active(g.CheatingModeBtn));
  EXPECT_TRUE(Pressable());
  // Two presses, one before the animation and one during it.
  EXPECT_EQ(g.currentLevel, 2);
}

TEST_F(LevelTest, CheatingDuringTheAnimationSkipsOneMoreLevelWithOneChange) {
  GameManager& g = LoadPlay();
  g.CheatingMode();
  RunUntil(Time::timeAsDouble() + 0.5);
  ASSERT_TRUE(DeskIn("NextLevel"));
  EXPECT_EQ(g.currentLevel, 1);
  g.CheatingMode();
  EXPECT_EQ(g.currentLevel, 2);
  ASSERT_TRUE(RunWhile([&] { return DeskIn("NextLevel"); }, 5.0));
  EXPECT_EQ(g.currentLevel, 2);
  // The level rises at each press, but the knife is changed once for both, and the texts and
  // speeds come from the level finally reached.
  EXPECT_EQ(CountLogged("执行每关的 更换Knife模型 方法"), 1);
  EXPECT_EQ(CountLogged("进入下一关！"), 2);
  EXPECT_EQ(TextOf(g.LevelMeshPro), LevelFromJson::gameDataList[2].level);
  EXPECT_EQ(g._kReadySpeed, LevelFromJson::gameDataList[2].kReadySpeed);
  EXPECT_TRUE(g.gameState);
}

TEST_F(LevelTest, TheMoneyStackHoldsTheRestOfTheTargetInTenthsStackedTwoMillimetresApart) {
  GameManager& g = LoadPlay(5);
  const int pieces = LevelFromJson::gameDataList[5].passMoney / 10;
  ASSERT_GT(pieces, 1);
  ASSERT_EQ(g.moneyList.size(), static_cast<size_t>(pieces));
  GameObject* manager = Find("MoneyManager");
  for (auto& piece : g.moneyList) {
    ASSERT_TRUE(piece);
    EXPECT_EQ(piece->parent(), manager);
  }
  const glm::vec3 bottom = g.moneyList.front()->transform.position();
  const glm::vec3 top = g.moneyList.back()->transform.position();
  // A stack of n pieces has n - 1 gaps of 0.002 between bottom and top.
  EXPECT_NEAR(top.y - bottom.y, 0.002f * static_cast<float>(pieces - 1), 1e-5f);
  EXPECT_NEAR(bottom.y, manager->transform.position().y, 1e-6f);
  EXPECT_FLOAT_EQ(top.x, bottom.x);
  EXPECT_FLOAT_EQ(top.z, bottom.z);

  // Money already collected, counted back from the target.
  const int target = LevelFromJson::gameDataList[5].passMoney;
  struct Case {
    int short_;  // target minus the money collected
    size_t pieces;
  };
  for (const Case& c : {Case{150, 15}, Case{5, 0}, Case{0, 0}, Case{-60, 0}}) {
    g.currentMoney = target - c.short_;
    g.MoneyBorn();
    EXPECT_EQ(g.moneyList.size(), c.pieces) << "short by " << c.short_;
    // The count is a plain integer division and may go below zero: short by 5 gives 0, and by -60
    // gives -6, though the list is then just empty.
    EXPECT_EQ(g._moneyCurrentCount, c.short_ / 10);
  }
}

TEST_F(LevelTest, ReStartAfterLevel12BringsBackTheFirstLevelKnifeAndStackButKeepsTheDesk) {
  GameManager& g = LoadPlay();
  // Passes the bosses at 4 and 9, so numIndex and the knife have moved well away from their
  // starting values before the restart.
  for (int level = 1; level <= 12; ++level) Cheat();
  ASSERT_EQ(g.currentLevel, 12);
  const Texture* desk = DeskTexture();
  // Given non-zero values so that the zeros after ReStart prove a reset.
  g.currentScore = 420;
  g.thisTimeearnTotalMoney = 300;
  CutHand();
  Frame();
  EXPECT_FALSE(g.gameState);
  // Any of the three panels will do, since which one opens is not what this test is about.
  EXPECT_TRUE(Active(g.SettleAccountsLBUI) || Active(g.SettleAccountsNotLBUI) || Active(g.UserRegistrationUI));

  g.ReStart();
  EXPECT_TRUE(Logged("CleanCurrentData奖励视频是否加载：False"));
  EXPECT_TRUE(g.gameState);
  EXPECT_EQ(g.currentLevel, 0);
  EXPECT_EQ(g.currentScore, 0);
  EXPECT_EQ(g.thisTimeearnTotalMoney, 0);
  EXPECT_EQ(g.numIndex, 0);
  EXPECT_TRUE(g.isRevival);
  EXPECT_EQ(TextOf(g.LevelMeshPro), LevelFromJson::gameDataList[0].level);
  EXPECT_EQ(g._kCutIntervalMin, LevelFromJson::gameDataList[0].kCutIntervalMin);
  ASSERT_TRUE(g.CurrentKnife);
  EXPECT_EQ(g.CurrentKnife->name, g.Knifes[0].name());
  EXPECT_FALSE(g.SettleAccountsLBUI->activeSelf());
  EXPECT_FALSE(g.SettleAccountsNotLBUI->activeSelf());
  // The new game starts as a fresh scene's does: the hand as new, the whole stack at once.
  EXPECT_TRUE(g._HandAnimator->GetCurrentAnimatorStateInfo(0).IsName("HandIdle"));
  EXPECT_FALSE(g._HandAnimator->GetBool("BackIdle"));
  EXPECT_EQ(HandController::timeRate, HandController::maxTimerate);
  EXPECT_EQ(g.moneyList.size(), static_cast<size_t>(LevelFromJson::gameDataList[0].passMoney / 10));
  // The weapons are counted after a frame, so that the knife ReStart replaced is out of the scene.
  Frame();
  EXPECT_EQ(FindGameObjectsWithTag("Weapon").size(), 1u);
  EXPECT_EQ(DeskTexture(), desk) << "the desk keeps the texture chosen on entering 11";
  // And the next game is the first level again: its knife under "Weapons", no copy.
  EXPECT_FALSE(g.bossCopyGO);
}

}  // namespace
}  // namespace qh::test
