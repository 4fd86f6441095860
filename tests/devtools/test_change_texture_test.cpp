// The texture and flag swap: what it loads, the texture cycle over the first four, and
// that neither step reads past its array whatever the shared index holds.
#include "devtools/test_change_texture.h"
#include "dev_fixture.h"
#include "engine/ui/image.h"

namespace qh::test {
namespace {

class ChangeTextureScene : public DevSceneTest {
 protected:
  TestChangeTexture& Tool() { return *On<TestChangeTexture>("TestChangeTexture"); }
  std::string PlaneTexture() {
    const auto& t = Tool().testPlaneMat->mainTexture;
    return t ? t->name() : std::string();
  }
  // A touch that begins this frame and ends on a later one.
  void Touch() {
    Input::FingerDown(0, {270, 500});
    Frame();
    Input::FingerUp(0);
    Frame();
  }
};

TEST_F(ChangeTextureScene, LoadsFiveTexturesAndTheFlagsInCountryOrder) {
  Load("92_TestChangeTexture");
  ASSERT_EQ(Tool().textures.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    ASSERT_TRUE(Tool().textures[i]);
    EXPECT_EQ(Tool().textures[i]->name(), "Textures/Texture" + std::to_string(i + 1));
    EXPECT_EQ(Tool().textures[i]->width(), 256);
  }
  ASSERT_EQ(Tool().countrySpirteArr.size(), 66u);
  for (size_t i = 0; i < 66; ++i) {
    ASSERT_TRUE(Tool().countrySpirteArr[i]);
    EXPECT_EQ(Tool().countrySpirteArr[i]->name, "CountryImg/" + std::to_string(i + 1));
  }
}

TEST_F(ChangeTextureScene, TouchesCycleOverTheFirstFourTexturesAndNeverTheFifth) {
  Load("92_TestChangeTexture");
  const char* expected[] = {"1", "2", "3", "4", "1", "2", "3", "4", "1"};
  for (const char* n : expected) {
    Touch();
    EXPECT_EQ(PlaneTexture(), std::string("Textures/Texture") + n);
  }
  EXPECT_EQ(Tool().index, 1);
  int logged = 0;
  for (const auto& l : log_) logged += l == "安卓：手指点击屏幕！";
  EXPECT_EQ(logged, 9);
  // A second finger on the screen is not a texture step.
  Input::FingerDown(0, {100, 500});
  Input::FingerDown(1, {400, 500});
  Frame();
  EXPECT_EQ(PlaneTexture(), "Textures/Texture1");
}

TEST_F(ChangeTextureScene, SpaceStepsThroughTheFlagsAndStopsAtTheLastWithOneLogLine) {
  Load("92_TestChangeTexture");
  UIImage* image = On<UIImage>("image");
  for (int i = 0; i < 66; ++i) {
    Press({KeyCode::Space});
    ASSERT_TRUE(image->sprite);
    EXPECT_EQ(image->sprite->name, "CountryImg/" + std::to_string(i + 1));
  }
  log_.clear();
  for (int i = 0; i < 5; ++i) Press({KeyCode::Space});
  EXPECT_EQ(image->sprite->name, "CountryImg/66");
  EXPECT_EQ(Tool().index, 66);
  int warnings = 0;
  for (const auto& l : log_) warnings += l.find("TestChangeTexture: no flag") != std::string::npos;
  EXPECT_EQ(warnings, 1);
  // The texture step finds 66, above 3, and takes it as 0.
  Touch();
  EXPECT_EQ(PlaneTexture(), "Textures/Texture1");
  EXPECT_EQ(Tool().index, 1);
}

TEST_F(ChangeTextureScene, ChangeTextureWinIsTheSameStepOnSpace) {
  Load("92_TestChangeTexture");
  struct Case {
    int indexBefore;
    const char* texture;
    int indexAfter;
  };
  const Case cases[] = {{0, "Textures/Texture1", 1}, {3, "Textures/Texture4", 0}, {4, "Textures/Texture1", 1},
                        {65, "Textures/Texture1", 1}, {-2, "Textures/Texture1", 1}};
  for (const Case& c : cases) {
    Frame();  // a frame without keys
    Tool().index = c.indexBefore;
    EXPECT_TRUE(Tool().CallMethod("ChangeTextureWin"));  // no Space this frame: nothing
    EXPECT_EQ(Tool().index, c.indexBefore);
    // Space down, and the step called by name within that frame's input.
    Input::KeyPressed(KeyCode::Space);
    Input::BeginFrame();
    EXPECT_TRUE(Tool().CallMethod("ChangeTextureWin"));
    EXPECT_EQ(PlaneTexture(), c.texture) << c.indexBefore;
    EXPECT_EQ(Tool().index, c.indexAfter) << c.indexBefore;
  }
  EXPECT_TRUE(Logged("win:点击空格！"));
}

}  // namespace
}  // namespace qh::test
