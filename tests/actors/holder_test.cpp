// Holding never pays: a finger pressed and never lifted is cut by the first strike that
// begins after its first grab, on every level, with every knife and boss, in both modes,
// and between grabs the held hand waits over the stack instead of resting at home.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "actors/hand_controller.h"
#include "app/options.h"
#include "app/run_setup.h"
#include "bench/strike_judge.h"
#include "content/content.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine_fixture.h"
#include "game/game_manager.h"

namespace qh::test {
namespace {

class HolderTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    content::RegisterContent();
    Debug::SetStderr(false);  // thirty levels of game log
  }
  void TearDown() override {
    Debug::SetStderr(true);
    EngineTest::TearDown();
  }

  struct Result {
    bool reachedLevel = false;
    bool cut = false;
    bool cleared = false;
    bool missed = false;
    bool restedWhileHeld = false;
  };

  // Enters `level` the way a player does (from the one before, through the level change)
  // and holds from then on.
  Result Hold(const std::string& scene, int level, unsigned long long seed) {
    ResetEngine();
    Time::Reset();
    Input::Reset();
    app::Options o;
    o.headless = true;
    o.network = false;
    o.ads = "none";
    o.scene = scene;
    if (level > 0) o.startLevel = level - 1;
    app::RunFolders folders;
    std::string error;
    EXPECT_TRUE(app::PrepareFolders(o, folders, error)) << error;
    Random::SeedAll(seed);
    app::ApplyLaunchSettings(o);
    SceneManager::LoadSceneNow(scene);
    Result r;
    Frame();
    GameManager* gm = GameManager::_instance.get();
    if (level > 0 && gm) {
      gm->CheatingMode();
      bool stopped = false;
      while (Time::timeAsDouble() < 30.0) {
        Frame();
        stopped = stopped || !gm->gameState;
        if (stopped && gm->gameState && gm->currentLevel == level) break;
      }
    }
    r.reachedLevel = gm && gm->currentLevel == level && gm->gameState;
    Input::FingerDown(0, {270.0f, 700.0f});
    playtest::StrikeJudge judge;
    const double until = Time::timeAsDouble() + 60.0;
    while (r.reachedLevel && Time::timeAsDouble() < until) {
      Frame();
      HandController* hand = HandController::_insdence.get();
      if (!hand) break;
      const std::string state = hand->HandAnimator->GetCurrentAnimatorStateInfo(0).name;
      if (state == "HandCutOff" || state == "HandCutOffIdle") {
        r.cut = true;
        break;
      }
      if (gm->currentLevel > level) {
        r.cleared = true;
        break;
      }
      // Once the streak has begun and notes are left, the hand never rests at home.
      if (hand->extraScore >= 2 && !gm->moneyList.empty() && state == "HandIdle") r.restedWhileHeld = true;
      judge.Observe(*hand);
      if (judge.missed()) {
        r.missed = true;
        break;
      }
    }
    ResetEngine();
    app::CleanUpFolders(folders);
    return r;
  }
};

// One case a scene and level, so the sixty run side by side and each has its own time limit.
class HolderOnLevel : public HolderTest, public ::testing::WithParamInterface<std::tuple<const char*, int>> {};

TEST_P(HolderOnLevel, AHoldIsCutByTheFirstStrikeAfterItsFirstGrab) {
  const auto [scene, level] = GetParam();
  for (unsigned long long seed : {1ull, 2ull}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const Result r = Hold(scene, level, seed);
    ASSERT_TRUE(r.reachedLevel);
    EXPECT_FALSE(r.cleared) << "holding cleared the level";
    EXPECT_FALSE(r.missed) << "the hold lived through a strike that came down";
    EXPECT_TRUE(r.cut);
    EXPECT_FALSE(r.restedWhileHeld) << "the held hand went home between grabs";
  }
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, HolderOnLevel,
                         ::testing::Combine(::testing::Values("02_AdultMode", "03_ChildMode"), ::testing::Range(0, 30)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param)).substr(3) + "_" +
                                  std::to_string(std::get<1>(info.param));
                         });

}  // namespace
}  // namespace qh::test
