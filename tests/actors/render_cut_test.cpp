// The play scene drawn by the real renderer in a hidden window: a blade that misses
// strikes sparks you can see, a blade that finds a reaching hand leaves blood you can
// see. The interface is switched off so only the desk is judged. With QH_SHOT_DIR set the
// frames are also written there as PNGs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "actors/hand_controller.h"
#include "actors/knife_ai.h"
#include "app/options.h"
#include "app/run_setup.h"
#include "content/content.h"
#include "content/gen/png.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/platform/frame_loop.h"
#include "engine/platform/sdl/window_platform.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/canvas.h"
#include "game/game_manager.h"

namespace qh::test {
namespace {

class RenderCutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* d = std::getenv("DISPLAY");
    if (!d || !*d) GTEST_SKIP() << "no display (DISPLAY is not set)";
    World::Get().Reset();
    Time::Reset();
    Input::Reset();
    content::RegisterContent();
    app::Options o;
    o.headless = true;  // a fresh data folder of its own
    o.network = false;
    o.ads = "none";
    std::string error;
    ASSERT_TRUE(app::PrepareFolders(o, folders_, error)) << error;
    app::ApplyLaunchSettings(o);
    platform_ = CreateWindowPlatform(WindowConfig::Offscreen(step_), &error);
    ASSERT_TRUE(platform_) << error;
    window_ = dynamic_cast<WindowPlatform*>(platform_.get());
  }
  void TearDown() override {
    World::Get().Reset();
    Input::Reset();
    platform_.reset();
    app::CleanUpFolders(folders_);
  }

  void Start(unsigned seed, const char* scene = "02_AdultMode") {
    Random::SeedAll(seed);
    ASSERT_TRUE(SceneManager::LoadSceneNow(scene));
    FrameLoop::RunFrame(*platform_);
    gm_ = GameManager::_instance.get();
    ASSERT_NE(gm_, nullptr);
  }
  void HideInterface() {
    for (Scene* s : LoadedScenes())
      for (const auto& root : s->roots())
        if (root->GetComponent<Canvas>()) root->SetActive(false);
  }
  bool RunUntil(const std::function<bool()>& done, double seconds) {
    const double end = Time::timeAsDouble() + seconds;
    while (Time::timeAsDouble() < end) {
      FrameLoop::RunFrame(*platform_);
      if (done()) return true;
    }
    return false;
  }
  std::string KnifeState() const {
    KnifeAI* k = KnifeAI::_instance.get();
    return k && k->knifeAnimator ? k->knifeAnimator->GetCurrentAnimatorStateInfo(0).name : "";
  }
  std::string HandState() const {
    HandController* h = HandController::_insdence.get();
    return h ? h->HandAnimator->GetCurrentAnimatorStateInfo(0).name : "";
  }
  // Pixels of a colour class in the current frame.
  int Count(const std::function<bool(int, int, int)>& is, const char* shot) {
    Image frame;
    EXPECT_TRUE(window_->ReadFrame(frame));
    if (const char* dir = std::getenv("QH_SHOT_DIR"))
      WritePng(frame, std::string(dir) + "/" + shot + ".png");
    int n = 0;
    for (int y = 0; y < frame.height; ++y)
      for (int x = 0; x < frame.width; ++x) {
        const std::uint8_t* p = frame.at(x, y);
        n += is(p[0], p[1], p[2]) ? 1 : 0;
      }
    return n;
  }
  static bool Blood(int r, int g, int b) { return r > 70 && r < 200 && g < 45 && b < 45 && r > 3 * g; }
  static bool Spark(int r, int g, int b) { return r > 235 && g > 200 && b < 190 && b < g - 30; }

  double step_ = 1.0 / 60.0;
  std::unique_ptr<Platform> platform_;
  WindowPlatform* window_ = nullptr;
  app::RunFolders folders_;
  GameManager* gm_ = nullptr;
};

TEST_F(RenderCutTest, AMissStrikesSparksFromTheDesk) {
  Start(3);
  HideInterface();
  RunUntil([] { return false; }, 0.2);
  const int before = Count(Spark, "desk_before_strike");
  // The hand stays at rest: the first strike must land on the desk.
  ASSERT_TRUE(RunUntil([] { return Find("Sparks") != nullptr; }, 6.0)) << "no strike reached the desk";
  RunUntil([] { return false; }, 0.05);
  const int after = Count(Spark, "sparks_on_desk");
  EXPECT_GT(after, before + 60) << "sparks are not visible";
  EXPECT_TRUE(gm_->gameState);
  EXPECT_EQ(Find("BloodPoolGrowing"), nullptr);
}

TEST_F(RenderCutTest, ACutHandBleedsOnTheDesk) {
  Start(3);
  HideInterface();
  RunUntil([] { return false; }, 0.2);
  const int before = Count(Blood, "desk_before_cut");
  ASSERT_TRUE(RunUntil([this] { return KnifeState() == "KnifeReadyIdle"; }, 6.0));
  Count(Blood, "knife_ready");
  // A tap timed so the grab is at full reach when the blade comes down.
  KnifeAI* knife = KnifeAI::_instance.get();
  RunUntil([knife] { return knife->readyIdleWait() - knife->timeCount() < 0.1f; }, 2.0);
  Input::FingerDown(0, {270.0f, 700.0f});
  FrameLoop::RunFrame(*platform_);
  Input::FingerUp(0);
  ASSERT_TRUE(RunUntil([this] { return HandState() == "HandCutOff"; }, 1.0)) << "the hand was never cut";
  RunUntil([] { return false; }, 0.12);
  Count(Blood, "cut_moment");
  RunUntil([] { return false; }, 1.5);
  const int after = Count(Blood, "blood_pool");
  EXPECT_GT(after, before + 300) << "the blood pool is not visible";
  EXPECT_FALSE(gm_->gameState);
}

// The wind-up's mark on the desk, where the blade will land, must read on every desk and
// in both modes: strong red, or the light rim around it, where the desk showed before.
// Forty wind-ups: coarse frames keep it quick, the mark only grows with time.
class StrikeMarkTest : public RenderCutTest {
 protected:
  StrikeMarkTest() { step_ = 0.1; }
};

TEST_F(StrikeMarkTest, TheStrikeMarkReadsOnEveryDesk) {
  for (const char* scene : {"02_AdultMode", "03_ChildMode"}) {
    Start(3, scene);
    HideInterface();
    RunUntil([] { return false; }, 0.05);  // the knife has started
    KnifeAI* knife = KnifeAI::_instance.get();
    ASSERT_NE(knife, nullptr);
    knife->cutInterval = 1.0e6f;  // only the wind-up played below
    ASSERT_EQ(gm_->deskTexLists.size(), 20u);
    for (size_t i = 0; i < gm_->deskTexLists.size(); ++i) {
      SCOPED_TRACE(std::string(scene) + " desk " + std::to_string(i));
      gm_->deskMeshRenderer->material->mainTexture = gm_->deskTexLists[i];
      knife->knifeAnimator->Play("KnifeRest");
      RunUntil([] { return false; }, 0.3);
      Image before;
      ASSERT_TRUE(window_->ReadFrame(before));
      knife->knifeAnimator->Play("KnifeReady");
      RunUntil([] { return false; }, 0.9);
      Image after;
      ASSERT_TRUE(window_->ReadFrame(after));
      if (const char* dir = std::getenv("QH_SHOT_DIR"))
        WritePng(after, std::string(dir) + "/mark_" + scene + "_" + std::to_string(i) + ".png");
      // Within the mark's own patch of desk (the blade has moved away above it): pixels
      // whose colour moved far from the desk they cover.
      GameObject* mark = knife->gameObject().FindChild("Stance/StrikeMark");
      ASSERT_NE(mark, nullptr);
      const Camera* camera = Camera::main();
      ASSERT_NE(camera, nullptr);
      const glm::vec3 centre = camera->WorldToScreenPoint(mark->transform.position());
      const float sx = static_cast<float>(after.width) / 540.0f, sy = static_cast<float>(after.height) / 960.0f;
      const int x0 = std::max(0, static_cast<int>((centre.x - 130.0f) * sx)), x1 = std::min(after.width, static_cast<int>((centre.x + 130.0f) * sx));
      const int y0 = std::max(0, static_cast<int>((centre.y - 25.0f) * sy)), y1 = std::min(after.height, static_cast<int>((centre.y + 25.0f) * sy));
      int changed = 0;
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
          const std::uint8_t* a = after.at(x, y);
          const std::uint8_t* b = before.at(x, y);
          const int distance = std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
          changed += distance > 150 ? 1 : 0;
        }
      // The full mark covers a few thousand pixels of a 540 x 960 frame.
      EXPECT_GT(changed, 1500) << "the strike mark hardly shows (" << changed << " pixels)";
    }
    World::Get().Reset();
  }
}

}  // namespace
}  // namespace qh::test
