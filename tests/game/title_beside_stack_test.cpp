// The level title under the score stays readable over the money stack: whatever the
// stack's height, the title's and the progress bar's rectangles stay clear of the stack
// as the camera shows it; over a low stack the title stays centred under the score.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/rect_transform.h"
#include "play_fixture.h"

namespace qh::test {
namespace {

class TitleBesideStackTest : public PlayTest {
 protected:
  // Every corner of every note's mesh where the note lies now, projected.
  static UIRect StackOnScreen(const GameManager& g) {
    const Camera* camera = Camera::main();
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (const auto& piece : g.moneyList) {
      if (!piece) continue;
      const MeshRenderer* r = piece->GetComponent<MeshRenderer>();
      const glm::vec3 a = r->mesh->boundsMin(), b = r->mesh->boundsMax();
      const glm::mat4 m = piece->transform.localToWorldMatrix();
      for (int k = 0; k < 8; ++k) {
        const glm::vec3 corner((k & 1) ? b.x : a.x, (k & 2) ? b.y : a.y, (k & 4) ? b.z : a.z);
        const glm::vec3 p = camera->WorldToScreenPoint(glm::vec3(m * glm::vec4(corner, 1.0f)));
        lo = glm::min(lo, glm::vec2(p));
        hi = glm::max(hi, glm::vec2(p));
      }
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
  }
  static bool Overlap(const UIRect& a, const UIRect& b) {
    return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
  }
  static std::string Describe(const UIRect& r) {
    return "[" + std::to_string(r.x) + ", " + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height) + "]";
  }
  // Beside the stack: the title's and the bar's whole rectangles clear of it. At home, the
  // title's rectangle is taller than its line of text (a 30-pixel line in 44): the line
  // stays clear.
  void ExpectClear(const GameManager& g, bool beside, const std::string& when) {
    const UIRect stack = StackOnScreen(g);
    ASSERT_GT(stack.width, 0.0f) << when;
    for (const char* name : {"LevelTitle", "LevelProgress"}) {
      GameObject* label = Find(name);
      ASSERT_NE(label, nullptr) << name;
      UIRect r = CanvasRectOf(*label);
      EXPECT_GE(r.x, 0.0f) << name;
      EXPECT_LE(r.xMax(), 540.0f) << name;
      if (!beside) {
        if (std::string(name) == "LevelProgress") continue;
        const float line = 1.2f * g.LevelMeshPro->fontSize;
        r = {r.x, r.center().y - 0.5f * line, r.width, line};
      }
      EXPECT_FALSE(Overlap(r, stack)) << when << ": " << name << " " << Describe(r) << " over the stack "
                                      << Describe(stack);
    }
  }
};

TEST_F(TitleBesideStackTest, TheTitleAndItsBarStayClearOfTheStackAtEveryHeight) {
  struct Case {
    int level;
    bool centred;  // a low stack leaves the title at home, under the score
  };
  for (const Case& c : {Case{0, true}, Case{20, true}, Case{29, false}, Case{30, false}}) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    GameManager& g = LoadPlay(c.level);
    Frame(2);
    ASSERT_FALSE(g.moneyList.empty());
    ExpectClear(g, !c.centred, "a full stack");
    const UIRect title = CanvasRectOf(*Find("LevelTitle")), score = CanvasRectOf(*Find("CurrentScoreText"));
    EXPECT_EQ(std::abs(title.center().x - score.center().x) < 1.0f, c.centred) << Describe(title);
    // Notes taken: still clear, and the title does not jump about meanwhile.
    Input::FingerDown(0, {270.0f, 700.0f});
    RunUntilTrue([&] { return g.currentMoney >= 50; }, 10.0);
    Input::FingerUp(0);
    Frame();
    ExpectClear(g, !c.centred, "five notes taken");
    EXPECT_FLOAT_EQ(CanvasRectOf(*Find("LevelTitle")).x, title.x);
  }
}

// Reached from the last level, as a player gets there: the final stage's tall stack comes
// in after the level change, and the title stays beside the stacks throughout, not
// hopping home while the old stack has gone and the new one is still to come.
TEST_F(TitleBesideStackTest, TheFinalStagesStackReachedInPlayLeavesItsTitleBesideIt) {
  GameManager& g = LoadPlay(29);
  const float scoreX = CanvasRectOf(*Find("CurrentScoreText")).center().x;
  // The last note taken, as when the target is reached by grabs.
  g.MoneyDestry();
  Frame();
  g.CheatingMode();
  bool wentHome = false;
  ASSERT_TRUE(RunUntilTrue(
      [&] {
        wentHome = wentHome || std::abs(CanvasRectOf(*Find("LevelTitle")).center().x - scoreX) < 1.0f;
        return g.moneyList.size() > 100 && g.moneyList.front();
      },
      5.0));
  EXPECT_FALSE(wentHome) << "the title hopped home during the level change";
  Frame(2);
  ExpectClear(g, true, "the final stage");
}

}  // namespace
}  // namespace qh::test
