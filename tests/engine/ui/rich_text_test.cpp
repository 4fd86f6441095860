// The level title's rich text: colour, size and bold tags; anything else stays text.
#include <gtest/gtest.h>

#include "engine/ui/rich_text.h"
#include "engine/ui/text.h"

namespace qh {
namespace {

// Feeds tagged strings to ParseRichText and StripRichText, and a Text label to Runs, then compares
// the pieces returned. Each run carries its own text, colour, size and bold flag, starting from a
// base style that tags override until they close. StripRichText gives the text with accepted tags
// removed, so a rejected tag shows up as an unchanged string.
TEST(RichTextTest, ColourSizeAndBoldRuns) {
  const auto runs = ParseRichText("Level <color=#FF8000>5</color> <size=40><b>Boss</b></size>!", {Colors::White, 20, false});
  ASSERT_EQ(runs.size(), 5u);
  EXPECT_EQ(runs[0].text, "Level ");
  EXPECT_EQ(runs[0].size, 20);
  EXPECT_EQ(runs[1].text, "5");
  // Hex 80 is 128, hence 128/255 for green; six digits leave alpha at 1.
  EXPECT_EQ(runs[1].color, Color(1.0f, 128.0f / 255.0f, 0.0f, 1.0f));
  EXPECT_EQ(runs[2].text, " ");
  EXPECT_EQ(runs[3].text, "Boss");
  EXPECT_EQ(runs[3].size, 40);
  EXPECT_TRUE(runs[3].bold);
  EXPECT_EQ(runs[4].text, "!");
  EXPECT_FALSE(runs[4].bold);
}

TEST(RichTextTest, NamedColoursAndAlpha) {
  auto runs = ParseRichText("<color=red>a</color><color=#00FF0080>b</color>");
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].color, Color(1, 0, 0, 1));
  EXPECT_NEAR(runs[1].color.a, 128.0f / 255.0f, 1e-6);
  EXPECT_EQ(runs[1].color.g, 1.0f);
}

// A rejected opening tag leaves its closing partner as text too, so the whole input comes back.
TEST(RichTextTest, UnknownMalformedAndUnclosedTagsStayText) {
  EXPECT_EQ(StripRichText("<u>x</u>"), "<u>x</u>");
  EXPECT_EQ(StripRichText("<color=nocolour>x</color>"), "<color=nocolour>x</color>");
  EXPECT_EQ(StripRichText("<size=big>x</size>"), "<size=big>x</size>");
  EXPECT_EQ(StripRichText("<b>never closed"), "<b>never closed");
  EXPECT_EQ(StripRichText("a < b > c"), "a < b > c");
  EXPECT_EQ(StripRichText("closed</b> only"), "closed</b> only");
  // The nested i pair is removed as well, and the multi-byte characters survive.
  EXPECT_EQ(StripRichText("<b>第<i>5</i>关</b>"), "第5关");
}

TEST(RichTextTest, ALabelStartsFromItsOwnStyleAndCanTurnRichTextOff) {
  Text t;
  t.text = "<b>x</b>";
  t.fontSize = 30;
  t.color = Colors::Black;
  auto runs = t.Runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_TRUE(runs[0].bold);
  EXPECT_EQ(runs[0].size, 30);
  EXPECT_EQ(runs[0].color, Colors::Black);
  t.richText = false;
  runs = t.Runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].text, "<b>x</b>");
}

}  // namespace
}  // namespace qh
