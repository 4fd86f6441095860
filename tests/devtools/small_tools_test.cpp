// The small test behaviours: the shared list, the long warning, the settings, labels and
// animation of the particle check.
#include "dev_fixture.h"
#include "devtools/test_list_scrit.h"
#include "devtools/test_partical_api.h"
#include "devtools/test_string.h"
#include "engine/anim/animator.h"
#include "engine/prefs/player_prefs.h"
#include "engine/ui/gui.h"
#include "game/game_manager.h"

namespace qh::test {
namespace {

using SmallTools = DevSceneTest;

TEST_F(SmallTools, BothListFieldsNameOneListThatGrowsByOnePerPress) {
  Load("95_testListScrit");
  testListScrit* t = On<testListScrit>("testListScrit");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->intList1, t->intList2);
  // The whole log of each press. The list keeps what earlier presses added, so a press prints
  // 10086, one 1000 per press so far, and last the number of elements: 2, then 3, then 4.
  const std::vector<std::vector<std::string>> presses = {
      {"10086", "1000", "2"},
      {"10086", "1000", "1000", "3"},
      {"10086", "1000", "1000", "1000", "4"},
  };
  for (const auto& expected : presses) {
    log_.clear();
    Press({KeyCode::Space});
    EXPECT_EQ(log_, expected);
  }
  log_.clear();
  Frame(5);  // no press, no lines
  EXPECT_TRUE(log_.empty());
}

TEST_F(SmallTools, TheLongTextIsTheGamesNoNetworkWarning) {
  Load("94_TestString");
  EXPECT_EQ(TextOf("text"),
            "WARNING\n It seems that your network is not connected, which will result in the final score will not be "
            "uploaded to the server.");
  EXPECT_EQ(TextOf("text"), GameManager::kNoNetworkWarning);
}

class ParticleScene : public DevSceneTest {
 protected:
  // Looks the component up afresh on each call and dereferences it unchecked, so a test must load
  // the scene before its first use.
  TestParticalAPI& Tool() { return *On<TestParticalAPI>("TestParticalAPI"); }
};

TEST_F(ParticleScene, TestScoreIsStoredAtStartAndOnSpaceAndReadBack) {
  // 42 is planted so that the 0 read after loading can only come from the scene's own start. The
  // default of -1 tells a stored 0 from a missing key.
  PlayerPrefs::SetInt("TestScore", 42);
  Load("93_TestParticalAPI");
  EXPECT_EQ(PlayerPrefs::GetInt("TestScore", -1), 0);
  EXPECT_TRUE(Logged("TestScore: 0"));
  Press({KeyCode::Space});
  EXPECT_EQ(PlayerPrefs::GetInt("TestScore", -1), 1);
  EXPECT_TRUE(Logged("TestScore: 1"));
  // Written through to the file: a fresh open reads it.
  PlayerPrefs::Close();
  ASSERT_TRUE(PlayerPrefs::Open(dir_ / "settings.sqlite"));
  EXPECT_EQ(PlayerPrefs::GetInt("TestScore", -1), 1);
}

TEST_F(ParticleScene, LabelsShowTheEffectsSettingsInTheirPlaceAndStyle) {
  Load("93_TestParticalAPI");
  // The values pin the number format: a fraction is kept as it is, and a whole number is printed
  // without a decimal point, so 0.0f reads "0".
  Tool().bloodParticle->duration = 2.5f;
  Tool().bloodParticle->startLifetime = 0.1f;
  Tool().bloodParticle->startDelay = 0.0f;
  // The labels are read only after another frame, because those from loading show the earlier
  // settings.
  Frame();
  const std::vector<GUILabel>& labels = GUI::Labels();
  ASSERT_EQ(labels.size(), 3u);
  const char* texts[] = {"duration : 2.5", "startLifetime : 0.1", "startDelay : 0"};
  const float ys[] = {120, 150, 180};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(labels[i].text, texts[i]);
    EXPECT_EQ(labels[i].rect.x, 0.0f);
    EXPECT_EQ(labels[i].rect.y, ys[i]);
    EXPECT_EQ(labels[i].rect.width, 500.0f);
    EXPECT_EQ(labels[i].rect.height, 300.0f);
    EXPECT_EQ(labels[i].style.fontSize, 30);
    EXPECT_FLOAT_EQ(labels[i].style.textColor.a, 0.8f);
    EXPECT_FLOAT_EQ(labels[i].style.textColor.r, 0.8f);
  }
  // Without the effect there is nothing to show, and nothing breaks.
  Destroy(&Tool().bloodParticle->gameObject());
  Frame(2);
  EXPECT_TRUE(GUI::Labels().empty());
}

TEST_F(ParticleScene, AniPlayCallsBackAfterTheLengthOfTheStatePlayingWhenAsked) {
  Load("93_TestParticalAPI");
  Animator& sphere = *Tool().SphereAni;
  struct Case {
    const char* playingWhenAsked;
    float wait;  // that state's length
  };
  // The second is asked during the jump the first one started.
  const Case cases[] = {{"SphereIdle", 0.5f}, {"SphereJump", 0.8f}};
  int calls = 0;
  for (const Case& c : cases) {
    ASSERT_EQ(sphere.GetCurrentAnimatorStateInfo(0).name, c.playingWhenAsked);
    const double asked = Time::timeAsDouble();
    // Taken before the call, so the loop stops at the first callback and a double call in that
    // frame still fails the check below.
    const int before = calls;
    Tool().AniPlay(Tool().SphereAni, "SphereJump", [&] { ++calls; });
    ASSERT_TRUE(RunWhile([&] { return calls == before; }, 2.0)) << c.playingWhenAsked;
    EXPECT_EQ(calls, before + 1);
    EXPECT_NEAR(Time::timeAsDouble() - asked, c.wait, 2 * kStep) << c.playingWhenAsked;
  }
}

TEST_F(ParticleScene, TheJumpButtonPlaysSphereJumpAndItReturnsToRest) {
  Load("93_TestParticalAPI");
  PressControl("JumpBtn");
  // The press only asks for the jump; the state is read after a frame has run.
  Frame();
  EXPECT_EQ(Tool().SphereAni->GetCurrentAnimatorStateInfo(0).name, "SphereJump");
  // One second outlasts the 0.8 s jump, so the sphere is back at rest.
  RunUntil(Time::timeAsDouble() + 1.0);
  EXPECT_EQ(Tool().SphereAni->GetCurrentAnimatorStateInfo(0).name, "SphereIdle");
}

}  // namespace
}  // namespace qh::test
