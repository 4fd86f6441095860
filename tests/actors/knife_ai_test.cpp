// The knife's strike cycle on the real knife template: when cycles begin, what they
// draw, the ready speed, the level-change drop of pending cuts, and its own effects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actor_fixture.h"
#include "engine/core/random.h"

namespace qh::test {
namespace {

class KnifeTest : public ActorTest {
 protected:
  KnifeAI* StartKnife(float lo, float hi, float readySpeed = 1.0f) {
    gm->_kCutIntervalMin = lo;
    gm->_kCutIntervalMax = hi;
    gm->_kReadySpeed = readySpeed;
    KnifeAI* ai = SpawnKnife();
    Frame();  // Start
    return ai;
  }
  std::string Now(KnifeAI* ai) const { return State(ai->knifeAnimator.get()); }
  // Frames until the next cycle begins (the knife is asked for "KnifeReady").
  int FramesToNextCycle(KnifeAI* ai, int limit = 2000) {
    for (int f = 1; f <= limit; ++f) {
      const float before = ai->timeCount();
      Frame();
      if (ai->timeCount() < before) return f;
    }
    return -1;
  }
};

TEST_F(KnifeTest, TheCycleDrawsInItsOrder) {
  for (std::uint64_t seed : {1u, 7u, 42u, 99u}) {
    SCOPED_TRACE(seed);
    Restart();
    Random::SeedAll(seed);
    RandomSource expect;
    expect.Seed(seed);
    KnifeAI* ai = StartKnife(1.25f, 2.5f);
    const float first = expect.Range(0.3f, 4.0f);
    EXPECT_EQ(ai->cutInterval, first);
    ASSERT_GT(FramesToNextCycle(ai), 0);
    const float wait = expect.Range(0.5f, 1.0f);
    const float next = expect.Range(1.25f, 2.5f);
    const int cut = expect.Range(0, 4);
    EXPECT_EQ(ai->readyIdleWait(), wait);
    EXPECT_EQ(ai->cutInterval, next);
    Frame();
    EXPECT_EQ(Now(ai), "KnifeReady");
    // The cut comes when the wait is over: KnifeCut for a draw of 3, else KnifeCut2.
    const double start = Time::timeAsDouble();
    while (Now(ai) == "KnifeReady" || Now(ai) == "KnifeReadyIdle") Frame();
    EXPECT_EQ(Now(ai), cut == 3 ? "KnifeCut" : "KnifeCut2");
    EXPECT_NEAR(Time::timeAsDouble() - start, wait, 2 * kStep);
    EXPECT_EQ(Logged("协程开始运行1"), cut == 3);
  }
}

TEST_F(KnifeTest, ACycleBeginsOnlyPastItsInterval) {
  KnifeAI* ai = StartKnife(10.0f, 10.0f);
  ai->cutInterval = 0.5f;  // exactly 32 frames of 1/64 s
  Frame(32);
  EXPECT_EQ(ai->timeCount(), 0.5f);
  EXPECT_EQ(Now(ai), "KnifeRest");
  Frame();
  EXPECT_EQ(ai->timeCount(), 0.0f);
  EXPECT_EQ(Now(ai), "KnifeReady");
}

TEST_F(KnifeTest, TheFirstStrikeIgnoresTheLevel) {
  for (std::uint64_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    Restart();
    Random::SeedAll(seed);
    KnifeAI* ai = StartKnife(20.0f, 30.0f);
    EXPECT_GE(ai->cutInterval, 0.3f);
    EXPECT_LE(ai->cutInterval, 4.0f);
    const int frames = FramesToNextCycle(ai, 64 * 5);
    ASSERT_GT(frames, 0);
    EXPECT_LE(frames * kStep, 4.0 + kStep);
    EXPECT_GE(ai->cutInterval, 20.0f);  // later intervals are the level's
    EXPECT_LE(ai->cutInterval, 30.0f);
  }
}

TEST_F(KnifeTest, EqualBoundsGiveAFixedInterval) {
  KnifeAI* ai = StartKnife(1.0f, 1.0f);
  ASSERT_GT(FramesToNextCycle(ai), 0);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(ai->cutInterval, 1.0f);
    EXPECT_EQ(FramesToNextCycle(ai), 65);  // strictly more than 1 s
  }
}

TEST_F(KnifeTest, ChangedBoundsWaitForTheNextCycle) {
  KnifeAI* ai = StartKnife(2.0f, 2.0f);
  ASSERT_GT(FramesToNextCycle(ai), 0);
  EXPECT_EQ(ai->cutInterval, 2.0f);
  gm->_kCutIntervalMin = gm->_kCutIntervalMax = 0.75f;
  Frame();
  EXPECT_EQ(ai->cutInterval, 2.0f);  // not redrawn
  EXPECT_EQ(ai->_kCutIntervalMin, 0.75f);
  EXPECT_EQ(FramesToNextCycle(ai), 128);
  EXPECT_EQ(ai->cutInterval, 0.75f);
}

TEST_F(KnifeTest, StoppedPlayHoldsTheTimerButAWaitingCutStillFalls) {
  KnifeAI* ai = StartKnife(5.0f, 5.0f);
  ASSERT_GT(FramesToNextCycle(ai), 0);
  gm->gameState = false;
  const float held = ai->timeCount();
  bool cut = false;
  for (int i = 0; i < 128; ++i) {
    Frame();
    cut = cut || Now(ai) == "KnifeCut" || Now(ai) == "KnifeCut2";
  }
  EXPECT_TRUE(cut);
  EXPECT_EQ(ai->timeCount(), held);
  gm->gameState = true;
  Frame();
  EXPECT_EQ(ai->timeCount(), held + static_cast<float>(kStep));
}

TEST_F(KnifeTest, OverlappingCyclesPlayBothCuts) {
  // Find a seed whose first two cycles pick different cuts, so both can be seen.
  std::uint64_t seed = 0;
  for (std::uint64_t s = 1; s < 500 && !seed; ++s) {
    RandomSource r;
    r.Seed(s);
    r.Range(0.3f, 4.0f);
    r.Range(0.5f, 1.0f), r.Range(0.3f, 0.3f);
    const bool first = r.Range(0, 4) == 3;
    r.Range(0.5f, 1.0f), r.Range(0.3f, 0.3f);
    const bool second = r.Range(0, 4) == 3;
    if (first != second) seed = s;
  }
  ASSERT_NE(seed, 0u);
  Random::SeedAll(seed);
  KnifeAI* ai = StartKnife(0.3f, 0.3f);  // shorter than any wait
  ASSERT_GT(FramesToNextCycle(ai), 0);
  const double t1 = Time::timeAsDouble();
  const float w1 = ai->readyIdleWait();
  ASSERT_GT(FramesToNextCycle(ai), 0);
  const double t2 = Time::timeAsDouble();
  const float w2 = ai->readyIdleWait();
  gm->gameState = false;  // no third cycle; the two waiting cuts go on
  std::vector<std::pair<std::string, double>> cuts;
  std::string last = Now(ai);
  for (int i = 0; i < 160; ++i) {
    Frame();
    const std::string now = Now(ai);
    if (now != last && (now == "KnifeCut" || now == "KnifeCut2")) cuts.emplace_back(now, Time::timeAsDouble());
    last = now;
  }
  ASSERT_EQ(cuts.size(), 2u);
  EXPECT_NE(cuts[0].first, cuts[1].first);
  std::vector<double> due{t1 + w1, t2 + w2};
  std::sort(due.begin(), due.end());
  EXPECT_NEAR(cuts[0].second, due[0], 2 * kStep);
  EXPECT_NEAR(cuts[1].second, due[1], 2 * kStep);
}

TEST_F(KnifeTest, ReadySpeedHoldsUntilTheHeldPose) {
  KnifeAI* ai = StartKnife(3.0f, 3.0f, 2.0f);
  ASSERT_GT(FramesToNextCycle(ai), 0);
  Frame(2);
  EXPECT_EQ(Now(ai), "KnifeReady");
  EXPECT_EQ(ai->knifeAnimator->speed, 2.0f);
  EXPECT_FALSE(ai->readySpeedArmed());
  while (Now(ai) == "KnifeReady") Frame();
  ASSERT_EQ(Now(ai), "KnifeReadyIdle");
  Frame();
  EXPECT_EQ(ai->knifeAnimator->speed, 1.0f);
  EXPECT_TRUE(ai->readySpeedArmed());
}

TEST_F(KnifeTest, AWindUpCutShortKeepsItsSpeedIntoTheNextCycle) {
  // So slow that the cut comes before the held pose: everything stays at 0.25 and the
  // next wind-up gets no new speed until a held pose is reached.
  KnifeAI* ai = StartKnife(2.5f, 2.5f, 0.25f);
  ASSERT_GT(FramesToNextCycle(ai), 0);
  Frame();
  bool sawHeld = false;
  while (Now(ai) == "KnifeReady" || Now(ai) == "KnifeReadyIdle") {
    sawHeld = sawHeld || Now(ai) == "KnifeReadyIdle";
    Frame();
  }
  ASSERT_FALSE(sawHeld);
  EXPECT_EQ(ai->knifeAnimator->speed, 0.25f);  // the cut plays slowly too
  gm->_kReadySpeed = 3.0f;
  ASSERT_GT(FramesToNextCycle(ai), 0);
  Frame(2);
  EXPECT_EQ(Now(ai), "KnifeReady");
  EXPECT_EQ(ai->knifeAnimator->speed, 0.25f);
}

TEST_F(KnifeTest, LevelChangeDropsPendingCutsOncePerEntry) {
  KnifeAI* ai = StartKnife(0.3f, 0.3f);
  ASSERT_GT(FramesToNextCycle(ai), 0);  // a cut is waiting
  gm->gameState = false;
  ai->knifeAnimator->Play("KniNextLevel");
  Frame(2);
  EXPECT_EQ(Now(ai), "KniNextLevel");
  EXPECT_FALSE(ai->isKniNextLevelAni);
  const int drops = CountLog("KniNextLevel：取消等待中的切刀");
  EXPECT_EQ(drops, 1);
  Frame(20);
  EXPECT_EQ(CountLog("KniNextLevel：取消等待中的切刀"), 1);  // not again while in the state

  // Re-armed by the game while the state still runs: one more drop.
  ai->isKniNextLevelAni = true;
  Frame();
  EXPECT_EQ(CountLog("KniNextLevel：取消等待中的切刀"), 2);
  EXPECT_FALSE(ai->isKniNextLevelAni);

  // Once the state has played out the flag is armed again.
  RunUntil(Time::timeAsDouble() + 1.0);
  EXPECT_TRUE(ai->isKniNextLevelAni);
  EXPECT_EQ(Now(ai), "KniNextLevel");  // no cut ever came
}

TEST_F(KnifeTest, DeskThenHandReactions) {
  KnifeAI* ai = StartKnife(100.0f, 100.0f);
  ai->cutInterval = 1.0e6f;
  GameObject* both = CreateGameObject("Desk");
  both->tag = "Hands";
  const size_t before = World::Get().activeScene().roots().size();
  ai->OnCollisionEnter(Collision{both, "Desk", "Hands"});
  const auto& roots = World::Get().activeScene().roots();
  ASSERT_EQ(roots.size(), before + 2);
  EXPECT_EQ(roots[before]->name, "Sparks");
  EXPECT_EQ(roots[before + 1]->name, "BloodPoolGrowing");
  auto* audio = ai->gameObject().GetComponent<AudioSource>();
  EXPECT_EQ(audio->clip, gm->AudioClip[4]);
  EXPECT_TRUE(audio->isPlaying());

  // The desk is known by its name, not by a tag.
  GameObject* tagged = CreateGameObject("Table");
  tagged->tag = "Desk";
  const size_t now = roots.size();
  ai->OnCollisionEnter(Collision{tagged, "Table", "Desk"});
  EXPECT_EQ(roots.size(), now);
}

TEST_F(KnifeTest, EffectsRemoveThemselves) {
  GameObject* sparks = Instantiate(gm->Sparks);
  GameObject* pool = Instantiate(gm->BloodPoolGrowing);
  Ref<GameObject> s(sparks), p(pool);
  Frame();  // their first frame: the waits start here
  RunUntil(Time::timeAsDouble() + 0.9);
  EXPECT_TRUE(s);
  RunUntil(Time::timeAsDouble() + 0.2);
  EXPECT_FALSE(s);
  EXPECT_TRUE(p);
  RunUntil(Time::timeAsDouble() + 9.0);
  EXPECT_FALSE(p);
}

}  // namespace
}  // namespace qh::test
