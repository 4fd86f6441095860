// The hand's cut rule: what every contact does, what a knife's contact does, when the
// revival is offered, and that a blade arriving after play has stopped ends nothing.
#include <gtest/gtest.h>

#include <string>

#include "actor_fixture.h"
#include "actors/audio_controller.h"
#include "actors/destroy_delay.h"

namespace qh::test {
namespace {

class CutRuleTest : public ActorTest {
 protected:
  HandController* Ready() {
    FillMoney(10);
    HandController* hand = SpawnHand();
    Frame();
    hand->HandAnimator->SetBool("BackIdle", true);
    knife_ = CreateGameObject("Knife_Test");
    knife_->tag = "Weapon";
    return hand;
  }
  void Cut(HandController* hand) { hand->OnCollisionEnter(Collision{knife_, knife_->name, knife_->tag}); }
  int Ends() const { return CountLog("用户当前没有网络"); }  // every Lose without a network says so

  GameObject* knife_ = nullptr;
};

TEST_F(CutRuleTest, EveryContactIsLoggedAndClearsBackIdle) {
  HandController* hand = Ready();
  GameObject* money = CreateGameObject("money");
  hand->OnCollisionEnter(Collision{money, "money", "Untagged"});
  EXPECT_EQ(CountLog("手被切到了！"), 1);
  EXPECT_FALSE(hand->HandAnimator->GetBool("BackIdle"));
  EXPECT_TRUE(gm->gameState);  // not a weapon: nothing more
  EXPECT_EQ(Ends(), 0);
}

TEST_F(CutRuleTest, AKnifeEndsTheGameOrOffersTheRevival) {
  struct Case {
    bool adLoaded, revivalLeft;
    int level;
    bool revival;
  };
  const Case cases[] = {
      {true, true, 5, true},   {true, true, 29, true},  {true, true, 4, false},
      {false, true, 9, false}, {true, false, 9, false}, {false, false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("ad " + std::to_string(c.adLoaded) + " revival " + std::to_string(c.revivalLeft) + " level " +
                 std::to_string(c.level));
    Restart();
    HandController* hand = Ready();
    gm->isADLoad = c.adLoaded;
    gm->isRevival = c.revivalLeft;
    gm->currentLevel = c.level;
    hand->HandAnimator->speed = 0.5f;
    Cut(hand);
    EXPECT_FALSE(gm->gameState);
    EXPECT_EQ(hand->HandAnimator->speed, 1.0f);
    EXPECT_EQ(gm->gameAudio->clip, gm->AudioClip[0]);
    EXPECT_TRUE(gm->gameAudio->isPlaying());
    EXPECT_EQ(gm->RevivalPanal->activeSelf(), c.revival);
    EXPECT_EQ(Ends(), c.revival ? 0 : 1);
    if (c.revival) {
      EXPECT_FALSE(gm->isRevival);
      EXPECT_TRUE(Routines::IsRunning(hand->coroutine));
    }
    Frame();
    EXPECT_EQ(State(hand->HandAnimator.get()), "HandCutOff");
    RunUntil(Time::timeAsDouble() + 0.6);
    EXPECT_EQ(State(hand->HandAnimator.get()), "HandCutOffIdle");
  }
}

TEST_F(CutRuleTest, ABladeAfterTheGameHasStoppedEndsNothing) {
  HandController* hand = Ready();
  Cut(hand);
  ASSERT_EQ(Ends(), 1);
  Frame(10);
  hand->HandAnimator->SetBool("BackIdle", true);
  Cut(hand);  // a second knife that was already falling
  EXPECT_EQ(CountLog("手被切到了！"), 2);
  EXPECT_FALSE(hand->HandAnimator->GetBool("BackIdle"));  // still noted
  EXPECT_EQ(Ends(), 1);                                    // but the game ends once
}

TEST_F(CutRuleTest, ABladeUnderTheRevivalPanelDoesNotEndTheGame) {
  HandController* hand = Ready();
  gm->isADLoad = true;
  gm->currentLevel = 7;
  Cut(hand);
  ASSERT_TRUE(gm->RevivalPanal->activeSelf());
  Frame(30);
  Cut(hand);
  EXPECT_EQ(Ends(), 0);
  EXPECT_TRUE(Routines::IsRunning(hand->coroutine));  // the countdown goes on
  // Watching the video revives; the next cut ends the game for good.
  gm->GetReward();
  EXPECT_TRUE(gm->gameState);
  Frame(5);
  Cut(hand);
  EXPECT_EQ(Ends(), 1);
  EXPECT_FALSE(gm->RevivalPanal->activeSelf());
}

TEST_F(CutRuleTest, OneStrikeCutsOnceAndTheNextStrikeCutsAgain) {
  HandController* hand = Ready();
  KnifeAI* ai = SpawnKnife();
  Frame(2);
  ai->cutInterval = 1.0e6f;
  GameObject& knife = ai->gameObject();
  auto strike = [&] { hand->OnCollisionEnter(Collision{&knife, knife.name, knife.tag}); };
  gm->isADLoad = true;
  gm->currentLevel = 7;
  ai->knifeAnimator->Play("KnifeCut");
  Frame();
  strike();
  ASSERT_TRUE(gm->RevivalPanal->activeSelf());
  // Revived while the same blade is still down: meeting the hand again in this strike
  // is the same cut.
  gm->GetReward();
  Frame();
  strike();
  EXPECT_TRUE(gm->gameState);
  EXPECT_EQ(Ends(), 0);
  // The knife lifts and strikes again: a new contact, and the game ends.
  ai->knifeAnimator->Play("KnifeRest");
  Frame(2);
  ai->knifeAnimator->Play("KnifeCut2");
  Frame();
  strike();
  EXPECT_FALSE(gm->gameState);
  EXPECT_EQ(Ends(), 1);
}

TEST_F(CutRuleTest, TheCountdownEndsTheGameWhenNobodyWatches) {
  HandController* hand = Ready();
  gm->isADLoad = true;
  gm->currentLevel = 12;
  gm->countdownTime = 5;
  Cut(hand);
  RunUntil(Time::timeAsDouble() + 5.5);
  EXPECT_EQ(Ends(), 0);
  RunUntil(Time::timeAsDouble() + 2.0);
  EXPECT_EQ(Ends(), 1);
  EXPECT_FALSE(gm->RevivalPanal->activeSelf());
}

TEST_F(CutRuleTest, ANewGameTakesTheHandOutOfItsCutPose) {
  HandController* hand = Ready();
  Cut(hand);
  RunUntil(Time::timeAsDouble() + 1.0);
  ASSERT_EQ(State(hand->HandAnimator.get()), "HandCutOffIdle");
  Frame(30);
  EXPECT_EQ(State(hand->HandAnimator.get()), "HandCutOffIdle");  // held while BackIdle is false
  hand->HandAnimator->SetBool("BackIdle", true);
  Frame(2);
  EXPECT_EQ(State(hand->HandAnimator.get()), "HandIdle");
}

TEST_F(CutRuleTest, MissingCutSoundIsLoggedAndTheCutStillCounts) {
  HandController* hand = Ready();
  gm->AudioClip.clear();
  Cut(hand);
  EXPECT_FALSE(gm->gameState);
  EXPECT_EQ(Ends(), 1);
  EXPECT_TRUE(LoggedContaining("no cut sound"));
}

class UtilityTest : public ActorTest {};

TEST_F(UtilityTest, EachCopyOfADelayedTemplateWaitsFromItsOwnFirstFrame) {
  const Prefab flash("Flash", [](GameObject& root) { root.AddComponent<DestroyDelay>(0.5f); });
  Ref<GameObject> a(Instantiate(flash));
  Frame(16);  // a's wait started at its first frame
  Ref<GameObject> b(Instantiate(flash));
  Frame(17);
  EXPECT_FALSE(a);
  EXPECT_TRUE(b);
  Frame(16);
  EXPECT_FALSE(b);
}

TEST_F(UtilityTest, TheDelayIsReadWhenTheWaitStarts) {
  GameObject* go = CreateGameObject("Late");
  auto* d = go->AddComponent<DestroyDelay>(5.0f);
  Ref<GameObject> ref(go);
  d->DestroyDelayTime = 0.25f;  // set before its first frame: this one counts
  Frame();
  d->DestroyDelayTime = 10.0f;  // too late
  Frame(17);
  EXPECT_FALSE(ref);
}

TEST_F(UtilityTest, AudioHolderPublishesTheLatest) {
  auto* first = CreateGameObject("Audio1")->AddComponent<AudioController>();
  Frame();
  EXPECT_EQ(AudioController::_instance.get(), first);
  auto* second = CreateGameObject("Audio2")->AddComponent<AudioController>();
  Frame();
  EXPECT_EQ(AudioController::_instance.get(), second);
}

}  // namespace
}  // namespace qh::test
