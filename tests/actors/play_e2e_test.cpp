// A whole headless game in the real play scene, driven by a touch script as the harness
// drives it: level 0 is cleared by holds let go in time, the level changes, and a hold
// through the next strike is cut.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actors/hand_controller.h"
#include "actors/knife_ai.h"
#include "app/input_script.h"
#include "app/options.h"
#include "app/run_setup.h"
#include "content/content.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/prefs/player_prefs.h"
#include "engine_fixture.h"
#include "game/game_manager.h"

namespace qh::test {
namespace {

class PlayEndToEnd : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    content::RegisterContent();
    app::Options o;
    o.headless = true;
    o.network = false;  // no leaderboard: a lost game shows the plain result board
    o.ads = "none";
    std::string error;
    ASSERT_TRUE(app::PrepareFolders(o, folders_, error)) << error;
    app::ApplyLaunchSettings(o);
  }
  void TearDown() override {
    FrameLoop::SetInputHook(nullptr);
    EngineTest::TearDown();
    app::CleanUpFolders(folders_);
  }
  int CountOf(std::string_view line) const {
    int n = 0;
    for (const auto& l : log_) n += l == line ? 1 : 0;
    return n;
  }
  app::RunFolders folders_;
};

TEST_F(PlayEndToEnd, HoldsLetGoInTimeClearLevelZeroAndAHoldThroughAStrikeIsCut) {
  std::vector<app::ScriptEvent> events;
  std::string error;
  // Let go a moment after each wind-up of this seed's knife; the last hold never ends.
  ASSERT_TRUE(app::ParseInputScript("0.0 touch-down 270 700\n"
                                    "2.84 touch-up\n"
                                    "4.1 touch-down 270 700\n"
                                    "7.4 touch-up\n"
                                    "8.72 touch-down 270 700\n",
                                    events, error))
      << error;
  app::InputScriptPlayer script(std::move(events));
  FrameLoop::SetInputHook([&script] { script.ApplyDue(Time::timeAsDouble()); });
  Random::SeedAll(1);
  ASSERT_TRUE(SceneManager::LoadSceneNow("02_AdultMode"));

  GameManager* gm = nullptr;
  int levelOneAt = -1, scoreAtChange = -1;
  bool cut = false;
  while (Time::timeAsDouble() < 30.0 && !cut) {
    Frame();
    gm = GameManager::_instance.get();
    ASSERT_NE(gm, nullptr);
    if (levelOneAt < 0 && gm->currentLevel == 1) {
      levelOneAt = Time::frameCount();
      scoreAtChange = gm->currentScore;
    }
    cut = !gm->gameState && Logged("手被切到了！");
  }
  ASSERT_GT(levelOneAt, 0) << "level 0 was never cleared";
  // Streaks of 21, 17 and 8 held grabs: 460 for the notes, 210 + 136 + 28 of bonus.
  EXPECT_EQ(scoreAtChange, 834);
  EXPECT_LT(Time::timeAsDouble(), 8.72 + 20.0);
  ASSERT_TRUE(cut) << "the second hold was never cut";
  EXPECT_EQ(gm->currentLevel, 1);

  Frame(90);
  EXPECT_EQ(CountOf("手被切到了！"), 1);
  EXPECT_EQ(CountOf("用户当前没有网络"), 1);  // the game ended once
  const std::string hand = HandController::_insdence->HandAnimator->GetCurrentAnimatorStateInfo(0).name;
  EXPECT_EQ(hand, "HandCutOffIdle");
  ASSERT_TRUE(gm->SettleAccountsNotLBUI);
  EXPECT_TRUE(gm->SettleAccountsNotLBUI->activeInHierarchy());
  EXPECT_NE(Find("BloodPoolGrowing"), nullptr);
  // Money was stored grab by grab; the best score when the game ended.
  EXPECT_EQ(PlayerPrefs::GetInt("UserTotalMoney"), gm->thisTimeearnTotalMoney);
  EXPECT_GE(gm->thisTimeearnTotalMoney, 100);
  EXPECT_EQ(PlayerPrefs::GetInt("UserBestScore"), gm->currentScore);
  EXPECT_FALSE(gm->gameState);
}

}  // namespace
}  // namespace qh::test
