// Buttons: select-then-operate, tint that never drives an animator, the harness's press.
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/ui/event_system.h"
#include "ui_fixture.h"

namespace qh::test {
namespace {

// Plays the part of game code that has one operation for several buttons and finds out which was
// pressed by asking for the selected object. It records that object's name on each call, so the
// tests see both how often it ran and what was selected at that moment.
class Registration : public Behaviour {
  QH_TYPE(Registration)
  QH_METHODS(Registration, QH_METHOD(GetCountryID))
 public:
  std::vector<std::string> seen;  // the selected object when the operation ran
  void GetCountryID() {
    GameObject* s = EventSystem::currentSelectedGameObject();
    seen.push_back(s ? s->name : "<none>");
  }
};

class ButtonTest : public UITest {
 protected:
  Registration* panel = nullptr;
  void SetUp() override {
    UITest::SetUp();
    panel = CreateGameObject("Panel")->AddComponent<Registration>();
  }
};

TEST_F(ButtonTest, ThePressedControlIsSelectedBeforeItsOperationRuns) {
  Button* cn = MakeButton("36", 0, 0);
  Button* us = MakeButton("65", 200, 0);
  // The method is bound by its name, which has to match an entry in QH_METHODS; the last test
  // shows that an unknown name ends up in the log.
  cn->onClick.AddPersistent(panel, "GetCountryID");
  us->onClick.AddPersistent(panel, "GetCountryID");
  std::string error;
  ASSERT_TRUE(UISystem::Press("36", &error)) << error;
  ASSERT_TRUE(UISystem::Press("65", &error)) << error;
  EXPECT_EQ(panel->seen, (std::vector<std::string>{"36", "65"}));
  // The selection outlasts the press: it stays on the last control pressed.
  EXPECT_EQ(EventSystem::currentSelectedGameObject(), &us->gameObject());
}

TEST_F(ButtonTest, APointerTapClicksTheButtonUnderItAndSelectsItFirst) {
  Button* b = MakeButton("36", 100, 100);
  b->onClick.AddPersistent(panel, "GetCountryID");
  int listener = 0;
  b->onClick.AddListener([&listener] { ++listener; });
  Tap({150, 120});
  EXPECT_EQ(panel->seen, (std::vector<std::string>{"36"}));
  EXPECT_EQ(listener, 1);
  Tap({400, 800});  // nothing there: the selection is cleared
  EXPECT_EQ(EventSystem::currentSelectedGameObject(), nullptr);
  EXPECT_EQ(listener, 1);
}

TEST_F(ButtonTest, TheTopmostRaycastTargetTakesThePress) {
  Button* below = MakeButton("Below", 100, 100);
  Button* above = MakeButton("Above", 100, 100);  // later sibling: drawn on top
  int belowClicks = 0, aboveClicks = 0;
  below->onClick.AddListener([&] { ++belowClicks; });
  above->onClick.AddListener([&] { ++aboveClicks; });
  Tap({120, 120});
  EXPECT_EQ(aboveClicks, 1);
  EXPECT_EQ(belowClicks, 0);
  // The upper button is still active and still the later sibling, but its image no longer takes
  // hits, so the same point now reaches the lower one.
  above->gameObject().GetComponent<UIImage>()->raycastTarget = false;
  Tap({120, 120});
  EXPECT_EQ(belowClicks, 1);
}

TEST_F(ButtonTest, ThePressTintColoursTheGraphicAndNeverDrivesAnAnimator) {
  Button* flag = MakeButton("36", 100, 100);
  flag->onClick.AddPersistent(panel, "GetCountryID");
  auto ctrl = std::make_shared<AnimatorController>();
  ctrl->name = "Flag";
  // The states and parameters bear the names of button conditions, so a button that did drive the
  // animator would leave a trace in the checks below.
  ctrl->states = {{"Normal", nullptr, 1.0f, {}}, {"Pressed", nullptr, 1.0f, {}}, {"Selected", nullptr, 1.0f, {}}};
  ctrl->parameters = {{"Pressed", false}, {"Selected", false}, {"Highlighted", false}};
  auto* animator = flag->gameObject().AddComponent<Animator>();
  animator->controller = ctrl;
  UIImage* image = flag->gameObject().GetComponent<UIImage>();
  image->color = Color(1, 0, 0, 1);
  flag->colors.pressedColor = Color(0.5f, 0.5f, 0.5f, 1);

  Input::FingerDown(0, {120, 120});
  Frame();
  EXPECT_EQ(image->tintColor, Color(0.5f, 0.5f, 0.5f, 1));  // held: pressed tint
  EXPECT_EQ(image->color, Color(1, 0, 0, 1));              // the authored colour is untouched
  // The drawn colour is color times tintColor, channel by channel: (1, 0, 0, 1) times (0.5, 0.5,
  // 0.5, 1) gives (0.5, 0, 0, 1).
  EXPECT_EQ(image->drawColor(), Color(0.5f, 0, 0, 1));
  Input::FingerUp(0);
  Frame(3);
  EXPECT_EQ(image->tintColor, Colors::White);
  EXPECT_EQ(panel->seen.size(), 1u);
  EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).name, "Normal");
  EXPECT_FALSE(animator->GetBool("Pressed"));
  EXPECT_FALSE(animator->GetBool("Selected"));
  EXPECT_FALSE(animator->GetBool("Highlighted"));
  // The game plays "Selected" itself, and the button leaves it there.
  animator->Play("Selected");
  Frame();
  Tap({120, 120});
  EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).name, "Selected");
}

TEST_F(ButtonTest, ANonInteractableButtonShowsTheDisabledTintAndDoesNothing) {
  Button* b = MakeButton("Buy", 0, 0);
  int clicks = 0;
  b->onClick.AddListener([&] { ++clicks; });
  b->interactable = false;
  Frame();
  EXPECT_EQ(b->gameObject().GetComponent<UIImage>()->tintColor, b->colors.disabledColor);
  Tap({10, 10});
  std::string error;
  EXPECT_FALSE(UISystem::Press("Buy", &error));
  // Press has to fail and give its reason, while the tap above is simply ignored; clicks stays 0
  // for both.
  EXPECT_NE(error.find("not interactable"), std::string::npos);
  EXPECT_EQ(clicks, 0);
}

TEST_F(ButtonTest, PressingANameThatMatchesNoneOrTwoActiveControlsIsAnError) {
  std::string error;
  EXPECT_FALSE(UISystem::Press("Nothing", &error));
  EXPECT_NE(error.find("no active control"), std::string::npos) << error;

  MakeButton("Ok", 0, 0);
  Button* second = MakeButton("Ok", 0, 100);
  error.clear();
  EXPECT_FALSE(UISystem::Press("Ok", &error));
  // Two active matches are ambiguous, so Press refuses and reports the count instead of picking
  // one.
  EXPECT_NE(error.find("2 active controls"), std::string::npos) << error;

  second->gameObject().SetActive(false);  // inactive controls do not count
  EXPECT_TRUE(UISystem::Press("Ok", &error)) << error;

  GameObject* label = Box("Label", 0, 300, 10, 10);
  label->AddComponent<Text>();
  // One active object has this name, yet it holds no control component, so the press must fail.
  EXPECT_FALSE(UISystem::Press("Label", &error));  // not a control
}

TEST_F(ButtonTest, AMissingMethodIsLoggedAndAThrowingListenerEndsOnlyItself) {
  Button* b = MakeButton("B", 0, 0);
  b->onClick.AddPersistent(panel, "NoSuchMethod");
  int after = 0;
  b->onClick.AddListener([] { throw std::runtime_error("boom"); });
  b->onClick.AddListener([&after] { ++after; });
  std::string error;
  // Press still succeeds: a faulty listener is a matter for the log, not for the caller. The
  // counting listener was added last, and after reaching 1 shows that neither the unknown method
  // nor the exception kept it from running.
  EXPECT_TRUE(UISystem::Press("B", &error));
  EXPECT_TRUE(LoggedContaining("no method 'NoSuchMethod'"));
  EXPECT_TRUE(LoggedContaining("boom"));
  EXPECT_EQ(after, 1);
}

}  // namespace
}  // namespace qh::test
