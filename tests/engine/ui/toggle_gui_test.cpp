// Toggles and groups; immediate-mode labels.
#include <gtest/gtest.h>

#include "engine/ui/gui.h"
#include "ui_fixture.h"

namespace qh::test {
namespace {

// Builds toggles on the test canvas and drives them by name, by touch and by direct assignment,
// then checks the state, the events and the checkmark. A second set of checks lets a behaviour
// draw labels from OnGUI and reads back what GUI::Labels holds after each frame. Both depend on
// Frame(), which runs the engine step where assigned states are noticed and labels are gathered.
class TogglesTest : public UITest {
 protected:
  Toggle* MakeToggle(const std::string& name, float y, ToggleGroup* group) {
    GameObject* o = Box(name, 0, y, 100, 50);
    o->AddComponent<UIImage>();
    auto* t = o->AddComponent<Toggle>();
    t->group = group;
    // The checkmark is parented to the toggle's own object; without that last argument Box would
    // hang it on the canvas.
    GameObject* check = Box("Checkmark", 0, 0, 20, 20, o);
    t->graphic = check->AddComponent<UIImage>();
    return t;
  }
};

TEST_F(TogglesTest, AGroupKeepsOneOnAndPressingTheOneOnDoesNothing) {
  auto* group = CreateGameObject("Tabs")->AddComponent<ToggleGroup>();
  Toggle* general = MakeToggle("generalToggle", 0, group);
  Toggle* special = MakeToggle("SpecialToggle", 100, group);
  std::vector<std::string> changes;
  general->onValueChanged.AddListener([&](bool on) { changes.push_back(std::string("general:") + (on ? "on" : "off")); });
  special->onValueChanged.AddListener([&](bool on) { changes.push_back(std::string("special:") + (on ? "on" : "off")); });
  general->SetIsOn(true);
  std::string error;
  ASSERT_TRUE(UISystem::Press("SpecialToggle", &error)) << error;
  EXPECT_TRUE(special->isOn);
  EXPECT_FALSE(general->isOn);
  // Pressing the toggle that is already on still returns true but adds no event, so the list below
  // holds three entries, not more.
  ASSERT_TRUE(UISystem::Press("SpecialToggle", &error));
  EXPECT_TRUE(special->isOn);
  // As Unity: the group switches the others off before the toggle's own event.
  EXPECT_EQ(changes, (std::vector<std::string>{"general:on", "general:off", "special:on"}));
  EXPECT_FALSE(general->graphic->enabled());
  EXPECT_TRUE(special->graphic->enabled());
}

TEST_F(TogglesTest, AssigningIsOnDirectlyIsNoticedAfterUpdate) {
  auto* group = CreateGameObject("Tabs")->AddComponent<ToggleGroup>();
  Toggle* general = MakeToggle("generalToggle", 0, group);
  Toggle* special = MakeToggle("SpecialToggle", 100, group);
  special->SetIsOn(true);
  int notified = 0;
  general->onValueChanged.AddListener([&notified](bool) { ++notified; });
  // A plain field write raises no event by itself; the Frame() after it notifies the listener once
  // and switches the other toggle off.
  general->isOn = true;  // as ported code writes it
  Frame();
  EXPECT_EQ(notified, 1);
  EXPECT_FALSE(special->isOn);
  EXPECT_TRUE(general->graphic->enabled());
}

TEST_F(TogglesTest, AToggleWithoutAGroupSwitchesBothWays) {
  Toggle* t = MakeToggle("Sound", 0, nullptr);
  // The point (10, 10) lies inside the 100 by 50 box at the origin, and each Tap is one full press
  // and release.
  Tap({10, 10});
  EXPECT_TRUE(t->isOn);
  Tap({10, 10});
  EXPECT_FALSE(t->isOn);
}

class ParticleInfo : public Behaviour {
  QH_TYPE(ParticleInfo)
 public:
  int frames = 0;
  void OnGUI() override {
    GUIStyle style;
    style.fontSize = 30;
    style.textColor = Color(0.8f, 0.8f, 0.8f, 0.8f);
    // The counter goes up before it is printed, so the text tells how many times OnGUI has run.
    GUI::Label({0, 120, 500, 300}, "duration : " + std::to_string(++frames), style);
    GUI::Label({0, 150, 500, 300}, "startDelay : 0");
  }
};

TEST_F(TogglesTest, ImmediateModeLabelsAreCollectedAfreshEachFrame) {
  auto* info = CreateGameObject("Info")->AddComponent<ParticleInfo>();
  Frame();
  ASSERT_EQ(GUI::Labels().size(), 2u);
  EXPECT_EQ(GUI::Labels()[0].text, "duration : 1");
  EXPECT_EQ(GUI::Labels()[0].style.fontSize, 30);
  EXPECT_EQ(GUI::Labels()[0].rect.y, 120.0f);
  Frame();
  // Still two labels, not four: the previous frame's pair was dropped.
  ASSERT_EQ(GUI::Labels().size(), 2u);
  EXPECT_EQ(GUI::Labels()[0].text, "duration : 2");
  info->SetEnabled(false);
  Frame();
  EXPECT_TRUE(GUI::Labels().empty());
}

}  // namespace
}  // namespace qh::test
