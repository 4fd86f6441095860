// Desk pictures are made only when something draws them: headless play makes none, a
// window makes the one shown (sized for its frames), the level change bakes the desk it
// will pick over several frames before play resumes, and desks no longer shown are let
// go. Looks only: the play random source ends where it would without any of this.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "content/desk_baker.h"
#include "content/gen/desk_bake.h"
#include "engine/core/random.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "game/play_window_fixture.h"

namespace qh::test {
namespace {

class DeskBakerTest : public PlayWindowTest {
 protected:
  // Coarse frames keep the level changes quick; still more of them than a bake takes.
  void OpenWindow() { PlayWindowTest::OpenWindow(1.0 / 30.0); }
  void Draw(int frames = 1) {
    for (int i = 0; i < frames; ++i) FrameLoop::RunFrame(window_ ? *window_ : platform_);
  }
  GameManager& Load(const char* scene) {
    EXPECT_TRUE(SceneManager::LoadSceneNow(scene));
    Draw(2);
    return gm();
  }
  const std::shared_ptr<Texture>& Shown() { return gm().deskMeshRenderer->material->mainTexture; }
  std::vector<int> Made() {
    std::vector<int> made;
    for (size_t i = 0; i < gm().deskTexLists.size(); ++i)
      if (gm().deskTexLists[i] && gm().deskTexLists[i]->made()) made.push_back(static_cast<int>(i));
    return made;
  }
  int ShownIndex() {
    for (size_t i = 0; i < gm().deskTexLists.size(); ++i)
      if (gm().deskTexLists[i] == Shown()) return static_cast<int>(i);
    return -1;
  }
  bool DeskChanging() { return gm().DeskAnimator->GetCurrentAnimatorStateInfo(0).IsName("NextLevel"); }

  struct Change {
    int framesBaking = 0;           // frames on which part of the next desk was baked
    bool shownMadeBeforeResume = false, shownUploadedBeforeResume = false;
    std::vector<int> madeDuring;    // desks that got their pixels during the change
    int from = -1, to = -1;
  };
  // The developer button, then frames until the desk's change is over and one more.
  Change NextLevel() {
    Change c;
    c.from = ShownIndex();
    gm().CheatingMode();
    Draw();
    auto* baker = gm().deskMeshRenderer->gameObject().GetComponent<DeskBaker>();
    EXPECT_NE(baker, nullptr);
    for (int guard = 0; DeskChanging() && guard < 400; ++guard) {
      const int rowsBefore = baker ? baker->bakedRows() : 0;
      const std::shared_ptr<Texture> before = Shown();
      // Whatever the change will show must have its pixels before the frame that shows it.
      std::vector<bool> made, uploaded;
      for (const auto& t : gm().deskTexLists) {
        made.push_back(t && t->made());
        uploaded.push_back(t && t->made() && !t->hasPixels());  // the GPU holds it alone
      }
      Draw();
      if (baker && baker->bakedRows() > rowsBefore) ++c.framesBaking;
      if (Shown() != before) {
        c.shownMadeBeforeResume = made[static_cast<size_t>(ShownIndex())];
        c.shownUploadedBeforeResume = uploaded[static_cast<size_t>(ShownIndex())];
      }
      for (size_t i = 0; i < made.size(); ++i)
        if (!made[i] && gm().deskTexLists[i]->made()) c.madeDuring.push_back(static_cast<int>(i));
    }
    Draw();
    c.to = ShownIndex();
    return c;
  }

};

// The same through a real renderer in a hidden window (under Xvfb; skipped without a display).
class DeskBakerWindowTest : public DeskBakerTest {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display (DISPLAY is not set)";
    DeskBakerTest::SetUp();
    OpenWindow();
  }
};

TEST_F(DeskBakerTest, HeadlessPlayMakesNoDeskPicture) {
  Load("02_AdultMode");
  ASSERT_EQ(gm().deskTexLists.size(), 20u);
  EXPECT_TRUE(Made().empty());
  const Change c = NextLevel();
  EXPECT_EQ(c.framesBaking, 0);
  EXPECT_TRUE(Made().empty());
}

TEST_F(DeskBakerWindowTest, TheShownDeskIsMadeAndTheNextBakedOverTheChangeBeforePlayResumes) {
  // The child desks bake the same way from their own look: one change there.
  for (const auto& [scene, lastLevel] : {std::pair{"02_AdultMode", 3}, std::pair{"03_ChildMode", 1}}) {
    SCOPED_TRACE(scene);
    Random::SeedAll(5);
    Load(scene);
    ASSERT_EQ(ShownIndex(), 0);
    EXPECT_EQ(Made(), std::vector<int>{0});
    EXPECT_EQ(Shown()->width(), gen::DeskTextureSize(1.0f)) << "a 540x960 frame";
    // Level index 1 (odd) changes the desk; 2 keeps it; 3 changes it again.
    for (int level = 1; level <= lastLevel; ++level) {
      SCOPED_TRACE("to level " + std::to_string(level));
      const Change c = NextLevel();
      if (level % 2 == 0) {
        EXPECT_EQ(c.to, c.from);
        EXPECT_EQ(c.framesBaking, 0);
      } else {
        EXPECT_TRUE(c.shownMadeBeforeResume) << "the new desk was made in a frame of running play";
        // Nothing but the desk the change picks: a bake after the pick is a wasted hitch.
        if (c.to != c.from) {
          EXPECT_TRUE(c.shownUploadedBeforeResume) << "the new desk was uploaded in a frame of running play";
          EXPECT_EQ(c.madeDuring, std::vector<int>{c.to});
        }
        // A pick of the same desk again needs no bake.
        if (c.to != c.from) {
          EXPECT_GE(c.framesBaking, 20) << "baked in too few frames";
        }
      }
      EXPECT_EQ(Made(), std::vector<int>{c.to}) << "only the shown desk keeps its pixels";
    }
    World::Get().Reset();
  }
}

TEST_F(DeskBakerWindowTest, BakingAheadLeavesPlayAsItWas) {
  // The same game with and without the baker: the same desks, knives and random stream.
  struct Outcome {
    std::vector<int> desks;
    std::vector<std::string> knives;
    std::uint32_t next = 0;
  };
  auto play = [&](bool bake) {
    Outcome o;
    Random::SetGameSeeds(11);
    Load("02_AdultMode");
    gm().deskMeshRenderer->gameObject().GetComponent<DeskBaker>()->SetEnabled(bake);
    for (int level = 1; level <= 2; ++level) {
      o.desks.push_back(NextLevel().to);
      o.knives.push_back(gm().CurrentKnife ? gm().CurrentKnife->name : "");
    }
    o.next = Random::Play().NextU32();
    World::Get().Reset();
    return o;
  };
  const Outcome with = play(true), without = play(false);
  EXPECT_EQ(with.desks, without.desks);
  EXPECT_EQ(with.knives, without.knives);
  EXPECT_EQ(with.next, without.next);
}

TEST_F(DeskBakerWindowTest, LeavingPlayLetsItsDesksGo) {
  Load("03_ChildMode");
  const std::vector<std::shared_ptr<Texture>> desks = gm().deskTexLists;
  ASSERT_FALSE(Made().empty());
  ASSERT_TRUE(SceneManager::LoadSceneNow("01_Start"));
  Draw(2);
  for (const auto& d : desks) EXPECT_FALSE(d && d->made()) << d->name();
}

}  // namespace
}  // namespace qh::test
