// The first games teach the two moves, and later games stay quiet: "Hold to grab" until
// the first grab, "Let go!" while a knife winds up over a held finger, each wind-up let go
// through counted in the settings store until the lesson is learned.
#include <gtest/gtest.h>

#include "actors/knife_ai.h"
#include "engine/prefs/player_prefs.h"
#include "play_fixture.h"
#include "profile/prefs_keys.h"

namespace qh::test {
namespace {

class HintsTest : public PlayTest {
 protected:
  bool Shown(const char* name) {
    GameObject* o = Find(name);
    return o && o->activeInHierarchy();
  }
  int Lessons() { return PlayerPrefs::GetInt(PrefsKeys::HintsLetGoInTime, PrefsKeys::kHintsLetGoInTimeDefault); }
  // Holds until the knife winds up, then lets go and waits for the blade to be back.
  void LetGoThroughAWindUp() {
    Input::FingerDown(0, {270.0f, 700.0f});
    ASSERT_TRUE(RunUntilTrue([] { return KnifeState() == "KnifeReady"; }, 8.0));
    Frame(3);
    EXPECT_TRUE(Shown("HintLetGo"));
    Input::FingerUp(0);
    Frame();
    Input::Reset();
    ASSERT_TRUE(RunUntilTrue([] { return KnifeState() == "KnifeRest"; }, 4.0));
    Frame();
  }
  static std::string KnifeState() {
    KnifeAI* k = KnifeAI::_instance.get();
    return k && k->knifeAnimator ? k->knifeAnimator->GetCurrentAnimatorStateInfo(0).name : "";
  }
};

TEST_F(HintsTest, AFirstGameTeachesHoldThenLetGoAndCountsEachLetGoInTime) {
  GameManager& g = LoadPlay();
  Frame(2);
  EXPECT_TRUE(Shown("HintHold")) << "a newcomer is told to hold";
  EXPECT_FALSE(Shown("HintLetGo"));
  Input::FingerDown(0, {270.0f, 700.0f});
  ASSERT_TRUE(RunUntilTrue([&] { return g.currentScore > 0; }, 2.0));
  Frame();
  EXPECT_FALSE(Shown("HintHold")) << "gone after the first grab";
  Input::FingerUp(0);
  Frame();
  Input::Reset();
  EXPECT_EQ(Lessons(), 0);
  LetGoThroughAWindUp();
  EXPECT_EQ(Lessons(), 1);
  EXPECT_FALSE(Shown("HintHold")) << "the first grab is not taught twice in a game";
}

TEST_F(HintsTest, ALearnedPlayerSeesNoHint) {
  PlayerPrefs::SetInt(PrefsKeys::HintsLetGoInTime, 3);
  LoadPlay();
  Frame(2);
  EXPECT_FALSE(Shown("HintHold"));
  Input::FingerDown(0, {270.0f, 700.0f});
  bool any = false;
  RunUntilTrue([&] {
    any = any || Shown("HintHold") || Shown("HintLetGo");
    return KnifeState() == "KnifeReadyIdle";
  }, 8.0);
  EXPECT_FALSE(any);
  EXPECT_EQ(Lessons(), 3);
}

}  // namespace
}  // namespace qh::test
