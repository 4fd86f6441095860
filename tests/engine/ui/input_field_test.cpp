// Input fields: focus by press, UTF-8 typing (Chinese names), backspace by code point.
#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace qh::test {
namespace {

class InputFieldTest : public UITest {
 protected:
  // Builds a field with an image for taps to hit and two child labels, one for the typed text and
  // one for the placeholder. The rectangle spans x 20 to 520 and y 300 to 360, which the tap
  // positions in the tests rely on.
  InputField* MakeField(const std::string& name = "NameInputField") {
    GameObject* o = Box(name, 20, 300, 500, 60);
    o->AddComponent<UIImage>();
    auto* f = o->AddComponent<InputField>();
    GameObject* textObj = Box("Text", 0, 0, 500, 60, o);
    f->textComponent = textObj->AddComponent<Text>();
    GameObject* ph = Box("Placeholder", 0, 0, 500, 60, o);
    f->placeholder = ph->AddComponent<Text>();
    return f;
  }
};

TEST_F(InputFieldTest, PressFocusesThenTypedUtf8IsAppendedAndShown) {
  InputField* f = MakeField();
  std::vector<std::string> changes;
  f->onValueChanged.AddListener([&changes](const std::string& t) { changes.push_back(t); });
  std::string error;
  ASSERT_TRUE(UISystem::Press("NameInputField", &error)) << error;
  EXPECT_TRUE(f->isFocused());
  UISystem::Type("Li ");
  UISystem::Type("小明");
  EXPECT_EQ(f->text, "Li 小明");
  // The caret counts code points: 3 for "Li " and 2 for the Chinese characters, although those
  // take 6 bytes.
  EXPECT_EQ(f->caretPosition(), 5);
  EXPECT_EQ(f->textComponent->text, "Li 小明");
  EXPECT_FALSE(f->placeholder->enabled());
  EXPECT_EQ(changes.back(), "Li 小明");
}

TEST_F(InputFieldTest, BackspaceRemovesOneCodePointNotOneByte) {
  InputField* f = MakeField();
  f->ActivateInputField();
  f->Type("王小明");
  f->Backspace();
  EXPECT_EQ(f->text, "王小");
  // A typed \b acts as a backspace, so two of them clear the two characters left.
  UISystem::Type("\b\b");
  EXPECT_EQ(f->text, "");
  f->Backspace();  // nothing left: nothing happens
  EXPECT_EQ(f->text, "");
  Frame();
  EXPECT_TRUE(f->placeholder->enabled());
}

TEST_F(InputFieldTest, TheCharacterLimitCountsCodePoints) {
  InputField* f = MakeField();
  f->characterLimit = 4;
  f->ActivateInputField();
  f->Type("日本語テキスト");
  // The input has 7 code points in 21 bytes. The first 4 code points are kept and the rest
  // dropped; the input is not refused as a whole.
  EXPECT_EQ(f->text, "日本語テ");
  f->Type("x");
  EXPECT_EQ(f->text, "日本語テ");
}

TEST_F(InputFieldTest, SubmitOrPressingElsewhereEndsTheEdit) {
  InputField* f = MakeField();
  MakeButton("Confirm", 20, 500);
  std::vector<std::string> ended;
  f->onEndEdit.AddListener([&ended](const std::string& t) { ended.push_back(t); });
  std::string error;
  UISystem::Press("NameInputField", &error);
  UISystem::Type("Ann\n");
  EXPECT_FALSE(f->isFocused());
  // The newline submits and is not part of the text, so the listener gets "Ann".
  EXPECT_EQ(ended, (std::vector<std::string>{"Ann"}));
  UISystem::Type("lost");  // nothing focused: dropped with a log line
  EXPECT_EQ(f->text, "Ann");
  EXPECT_TRUE(LoggedContaining("no input field is focused"));

  UISystem::Press("NameInputField", &error);
  UISystem::Type("a");
  ASSERT_TRUE(UISystem::Press("Confirm", &error));
  EXPECT_FALSE(f->isFocused());
  // Focusing again keeps the earlier text, so "a" is appended to "Ann".
  EXPECT_EQ(ended.back(), "Anna");
}

TEST_F(InputFieldTest, ATapOnTheFieldFocusesIt) {
  InputField* f = MakeField();
  Tap({100, 320});
  EXPECT_TRUE(f->isFocused());
  Tap({100, 900});  // elsewhere
  EXPECT_FALSE(f->isFocused());
}

TEST_F(InputFieldTest, InvalidUtf8IsRefusedWhole) {
  InputField* f = MakeField();
  f->ActivateInputField();
  f->Type("ok");
  // Neither byte can occur in UTF-8, so the call adds nothing and the earlier "ok" stays.
  f->Type(std::string("\xff\xfe", 2));
  EXPECT_EQ(f->text, "ok");
  EXPECT_TRUE(LoggedContaining("not UTF-8"));
}

// Code may set text without focusing the field; the label is expected to match once a frame has
// run.
TEST_F(InputFieldTest, CodeAssigningTextIsShownAfterUpdate) {
  InputField* f = MakeField();
  f->text = "Bob";
  Frame();
  EXPECT_EQ(f->textComponent->text, "Bob");
}

}  // namespace
}  // namespace qh::test
