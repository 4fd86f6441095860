// The input core as every backend feeds it: device touch ids and the mouse become the
// game's finger numbers, a lost window cancels what is held, and keys go by the names
// SDL, the browser and the script give them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/device_input.h"
#include "engine/input/input.h"

namespace qh::test {
namespace {

class DeviceInputTest : public ::testing::Test {
 protected:
  void SetUp() override { Input::Reset(); }
  void TearDown() override { Input::Reset(); }
  // This frame's fingers as "id:phase", in the order they went down.
  static std::vector<std::string> Frame() {
    Input::BeginFrame();
    std::vector<std::string> out;
    for (int i = 0; i < Input::touchCount(); ++i) {
      const Touch t = Input::GetTouch(i);
      const char* phase[] = {"began", "moved", "still", "ended", "canceled"};
      out.push_back(std::to_string(t.fingerId) + ":" + phase[static_cast<int>(t.phase)]);
    }
    return out;
  }
  using Fingers = std::vector<std::string>;
};

TEST_F(DeviceInputTest, TouchesAndTheMouseShareTheLowestFreeFingerNumbers) {
  DeviceInput::TouchDown(9001, {10, 10});
  DeviceInput::MouseDown({20, 20});
  DeviceInput::TouchDown(9001, {30, 30});  // a repeated down of a held id
  DeviceInput::TouchDown(-5, {40, 40});
  EXPECT_EQ(Frame(), (Fingers{"0:began", "1:began", "2:began"}));
  EXPECT_TRUE(DeviceInput::mouseHeld());

  DeviceInput::TouchUp(9001, {12, 10});
  DeviceInput::TouchMove(777, {1, 1});  // never went down
  DeviceInput::TouchUp(777, {1, 1});
  EXPECT_EQ(Frame(), (Fingers{"0:ended", "1:still", "2:still"}));
  EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(12, 10)) << "the end's own position counts";

  DeviceInput::TouchDown(31337, {50, 50});
  DeviceInput::MouseUp({25, 20});
  DeviceInput::MouseMove({99, 99});  // the button is up: not a finger any more
  EXPECT_EQ(Frame(), (Fingers{"1:ended", "2:still", "0:began"}));
  EXPECT_FALSE(DeviceInput::mouseHeld());
  DeviceInput::MouseDown({60, 60});
  EXPECT_EQ(Frame(), (Fingers{"2:still", "0:still", "1:began"}));
}

TEST_F(DeviceInputTest, ALostWindowCancelsEveryHeldFingerOnce) {
  DeviceInput::MouseDown({1, 1});
  DeviceInput::TouchDown(4, {2, 2});
  Frame();
  DeviceInput::CancelAll();
  DeviceInput::TouchUp(4, {2, 2});  // the window system's late end of a cancelled touch
  DeviceInput::MouseUp({1, 1});
  EXPECT_EQ(Frame(), (Fingers{"0:canceled", "1:canceled"}));
  EXPECT_EQ(Frame(), Fingers{});
  DeviceInput::TouchCancel(4);
  DeviceInput::TouchDown(5, {3, 3});
  EXPECT_EQ(Frame(), Fingers{"0:began"});
}

TEST_F(DeviceInputTest, KeysGoByEveryPlatformsNamesAndRepeatsAreNoPresses) {
  struct Case {
    const char* name;
    KeyCode key;
  };
  const Case cases[] = {
      // SDL's names                   // the browser's KeyboardEvent.key   // the script's
      {"A", KeyCode::A},               {"a", KeyCode::A},                  {"z", KeyCode::Z},
      {"7", KeyCode::Alpha7},          {" ", KeyCode::Space},              {"space", KeyCode::Space},
      {"Space", KeyCode::Space},       {"Enter", KeyCode::Return},         {"return", KeyCode::Return},
      {"Return", KeyCode::Return},     {"Escape", KeyCode::Escape},        {"esc", KeyCode::Escape},
      {"Keypad Enter", KeyCode::Return}, {"ArrowLeft", KeyCode::Left},     {"left", KeyCode::Left},
      {"AC Back", KeyCode::Escape},    {"ArrowDown", KeyCode::Down},       {"backspace", KeyCode::Backspace},
      {"Left", KeyCode::Left},         {"Backspace", KeyCode::Backspace},  {"up", KeyCode::Up},
      {"F1", KeyCode::None},           {"Shift", KeyCode::None},           {"", KeyCode::None},
      {"Keypad 1", KeyCode::None},     {"!", KeyCode::None},               {"none", KeyCode::None},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeyFromName(c.name), c.key) << '"' << c.name << '"';
    EXPECT_EQ(DeviceInput::KeyDown(c.name, false), c.key != KeyCode::None) << c.name;
    Input::BeginFrame();
    if (c.key != KeyCode::None) {
      EXPECT_TRUE(Input::GetKeyDown(c.key)) << c.name;
    }
  }
  EXPECT_TRUE(DeviceInput::KeyDown("ArrowUp", true));
  Input::BeginFrame();
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Up)) << "a held key's repeat";
}

}  // namespace
}  // namespace qh::test
