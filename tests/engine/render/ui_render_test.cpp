// The interface through the real renderer: glyphs, clipping, sprites, fills, tints, the
// caret, the text cache, and scaling to the window.
#include <cstdlib>

#include "engine/core/log.h"
#include "engine/render/ui_style.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/gui.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "tests/engine/render/ui_canvas_fixture.h"

namespace qh::test {
namespace {

// An OnGUI overlay, as debug labels are drawn.
class Overlay : public Behaviour {
  QH_TYPE(Overlay)
 public:
  void OnGUI() override {
    GUIStyle s;
    s.fontSize = 60;
    s.textColor = {1, 0, 0, 1};
    // The label test at the end of the canvas tests counts red pixels in this same rectangle, so
    // the two must change together.
    GUI::Label(UIRect{20, 20, 500, 100}, "GUI", s);
  }
};

// The rectangles handed to the helpers also serve as pixel areas for Count and PixelAt, which
// works because one canvas unit is one frame pixel at 540x960. Only the resize test has to
// convert.
class UiRenderTest : public UiCanvasTest {
 protected:
  // Without a sprite the image is a flat block of the colour. With no parent given, Box hangs it
  // on the canvas.
  UIImage* Fill(const std::string& name, UIRect r, Color c, GameObject* parent = nullptr) {
    auto* img = Box(name, r, parent)->AddComponent<UIImage>();
    img->color = c;
    return img;
  }
  // Centred by default; tests that rely on where the first glyph starts set the alignment on the
  // returned Text.
  Text* Label(const std::string& name, UIRect r, const std::string& text, int size, Color c,
              GameObject* parent = nullptr) {
    return AddLabel(name, r, text, size, c, TextAnchor::MiddleCenter, parent);
  }
  // Top half red, bottom half blue.
  static std::shared_ptr<Texture> Halves() {
    // Green is left unwritten, so both colours rely on a new Image starting with it low enough for
    // Red and Blue to accept.
    Image pic(8, 8);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        std::uint8_t* p = pic.at(x, y);
        p[0] = y < 4 ? 255 : 0;
        p[2] = y < 4 ? 0 : 255;
        p[3] = 255;
      }
    return std::make_shared<Texture>("halves", std::move(pic));
  }
  // Mirrors Red: a smoothed edge pixel that mixes the two colours passes neither, so counts take
  // in only clear pixels.
  static bool Blue(Rgb p) { return p.b > 180 && p.r < 70 && p.g < 70; }
  static bool Dark(Rgb p) { return p.luma() < 8; }

};

TEST_F(UiRenderTest, RedLabelIsRedWhereItsGlyphsAreAndNowhereElse) {
  const UIRect r{70, 400, 400, 120};
  Label("Red", r, "HHHH", 80, {1, 0, 0, 1});
  const Image img = Frame();
  const int red = Count(img, r, Red);
  EXPECT_GT(red, 3000) << "the glyphs' strokes";
  EXPECT_LT(red, static_cast<int>(r.width * r.height) / 2) << "glyphs, not a filled box";
  // Around the label the frame stays black.
  EXPECT_EQ(Count(img, {0, 0, 540, 390}, [](Rgb p) { return !Dark(p); }), 0);
  // The label covers rows 400 to 520. The two checks stop at 390 and resume at 530, leaving a
  // ten-row margin on each side.
  EXPECT_EQ(Count(img, {0, 530, 540, 430}, [](Rgb p) { return !Dark(p); }), 0);
}

// An outline rings the glyphs as far as its distance and no further, drawn once from each
// piece's texture rather than at four offsets.
TEST_F(UiRenderTest, AnOutlineRingsTheGlyphsInOneDrawOfEachPiece) {
  const UIRect r{70, 400, 400, 120};
  Text* label = Label("Outlined", r, "HHHH", 80, {1, 0, 0, 1});
  const Image plain = Frame();
  // Read before the outline is added, as the stats describe the latest frame: a running total
  // would come to three times this after the second frame, not two.
  const int quads = window_->renderStats().uiQuads;
  auto* outline = label->gameObject().AddComponent<UIOutline>();
  outline->effectColor = {0, 0, 1, 1};
  outline->effectDistance = {4.0f, -4.0f};
  const Image outlined = Frame();
  EXPECT_EQ(window_->renderStats().uiQuads, 2 * quads) << "the outline and the glyphs, one quad each";
  EXPECT_GT(Count(outlined, r, Blue), 1000) << "a ring around the glyphs";
  // The tenth of slack is for edge pixels, which now blend with blue instead of black. At 71%
  // cover an edge is about (181, 0, 0) over black and passes Red, but about (181, 0, 74) over blue
  // and fails.
  EXPECT_NEAR(Count(outlined, r, Red), Count(plain, r, Red), Count(plain, r, Red) / 10) << "the glyphs over it";
  EXPECT_EQ(Count(outlined, {0, 0, 540, 390}, [](Rgb p) { return !Dark(p); }), 0);
}

TEST_F(UiRenderTest, RichTextRunsKeepTheirColoursAndChineseDraws) {
  // White is the base colour, so a run whose tag was ignored would pass neither Red nor Blue. Left
  // alignment pins the first glyph to x = 20, which the split below depends on: 20 + 3 * 64 = 212,
  // with four pixels left out on either side.
  Label("Title", {20, 100, 500, 100}, "<color=#ff0000>红红红</color><color=#0000ff>BBBB</color>", 64, Colors::White)
      ->alignment = TextAnchor::MiddleLeft;
  const Image img = Frame();
  // Three 64-pixel Chinese characters end near x = 212.
  const UIRect left{20, 100, 188, 100}, right{216, 100, 300, 100};
  EXPECT_GT(Count(img, left, Red), 1000) << "Chinese glyphs in red on the left";
  EXPECT_EQ(Count(img, left, Blue), 0);
  EXPECT_GT(Count(img, right, Blue), 1000);
  EXPECT_EQ(Count(img, right, Red), 0);
}

TEST_F(UiRenderTest, AWordWiderThanTheLabelBreaksBetweenItsCharacters) {
  // A Base64 text has no spaces to wrap at.
  const UIRect r{170, 300, 200, 300};
  // UpperLeft puts the first line at the label's top, row 300, where the row checks below expect
  // it.
  Label("Long", r, "QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVo9PT0=", 28, {1, 0, 0, 1})->alignment = TextAnchor::UpperLeft;
  const Image img = Frame();
  EXPECT_EQ(Count(img, {0, 0, 168, 960}, Red), 0) << "nothing left of the label";
  EXPECT_EQ(Count(img, {372, 0, 168, 960}, Red), 0) << "nothing runs past its right edge";
  // Forty characters of 28 pixels make several lines.
  EXPECT_GT(Count(img, {170, 300, 200, 34}, Red), 100);
  // These rows start 70 pixels below the label's top, out of reach of a single 28-pixel line, so
  // red here means the text went on to further lines.
  EXPECT_GT(Count(img, {170, 370, 200, 34}, Red), 100);
}

TEST_F(UiRenderTest, ScrollRowOutsideTheMaskedViewIsNotDrawn) {
  UIImage* view = Fill("View", {100, 200, 340, 200}, {0, 0, 0, 1});
  view->gameObject().AddComponent<Mask>()->showMaskGraphic = false;
  // A child of the view, so that the view's mask cuts the content and the rows within it.
  GameObject* content = Box("Content", {0, 0, 340, 600}, &view->gameObject());
  auto* scroll = view->gameObject().AddComponent<ScrollRect>();
  scroll->content = content->GetComponent<RectTransform>();
  // Rows are 90 high at a pitch of 100. The two blue ones give 2 * 340 * 90 = 61200 pixels, just
  // over the limit below, and the first red one starts at row 400, exactly the view's bottom edge.
  for (int i = 0; i < 6; ++i)
    Fill("Row" + std::to_string(i), {0, i * 100.0f, 340, 90}, i < 2 ? Color{0, 0, 1, 1} : Color{1, 0, 0, 1}, content);
  const Image img = Frame();
  // Rows 0 and 1 fill the view; rows 2..5 would reach far below it.
  EXPECT_GT(Count(img, {100, 200, 340, 200}, Blue), 60000);
  EXPECT_EQ(Count(img, {0, 0, 540, 960}, Red), 0);

  // Scrolled by 150: half of row 1, row 2 and half of row 3 show, cut at the view's edges.
  scroll->content->anchoredPosition.y += 150;
  const Image moved = Frame();
  EXPECT_GT(Count(moved, {100, 260, 340, 40}, Red), 10000);
  EXPECT_EQ(Count(moved, {0, 401, 540, 559}, [](Rgb p) { return !Dark(p); }), 0) << "nothing below the view";
  EXPECT_EQ(Count(moved, {0, 0, 540, 199}, [](Rgb p) { return !Dark(p); }), 0) << "nothing above it";
}

TEST_F(UiRenderTest, SpriteShowsUprightAndItsUvRectPicksAPart) {
  auto tex = Halves();
  auto whole = std::make_shared<Sprite>(Sprite{"whole", tex, {0, 0, 1, 1}});
  // Half the picture is stretched over the whole box, so even its lower part must be red. Measured
  // from the bottom, the same rectangle would pick the blue half.
  auto upper = std::make_shared<Sprite>(Sprite{"upper", tex, {0, 0, 1, 0.5f}});  // y from the top
  Fill("Whole", {50, 100, 200, 200}, Colors::White)->sprite = whole;
  Fill("Upper", {300, 100, 200, 200}, Colors::White)->sprite = upper;
  const Image img = Frame();
  EXPECT_TRUE(Red(PixelAt(img, 150, 130)));
  EXPECT_TRUE(Blue(PixelAt(img, 150, 270)));
  EXPECT_TRUE(Red(PixelAt(img, 400, 130)));
  EXPECT_TRUE(Red(PixelAt(img, 400, 270)));
}

TEST_F(UiRenderTest, AFadeHoldsItsColourThenRunsEvenlyToItsFoot) {
  // A faded sprite keeps its picture under the fade.
  auto tex = Halves();
  UIImage* plain = Fill("Plain", {50, 200, 200, 400}, Colors::White);
  UIImage* pictured = Fill("Pictured", {300, 200, 200, 400}, Colors::White);
  pictured->sprite = std::make_shared<Sprite>(Sprite{"halves", tex, {0, 0, 1, 1}});
  for (UIImage* img : {plain, pictured}) img->gameObject().AddComponent<VerticalFade>()->fadeFrom = 0.5f;
  const Image frame = Frame();
  struct Case {
    int y;
    int plainLuma, pictureBlue;  // expected, within 4
  };
  // The boxes cover rows 200 to 600, so a fade from 0.5 starts at row 400 and falls to nothing
  // over 200 rows. Row 450 keeps 1 - 50/200 = 0.75 of 255, about 191, and row 596 keeps 0.02,
  // about 5. At row 300 the picture is still in its red half, so -1 skips the blue check there.
  for (const Case& c : {Case{300, 255, -1}, Case{450, 191, 191}, Case{500, 128, 128}, Case{596, 5, 5}}) {
    EXPECT_NEAR(PixelAt(frame, 150, c.y).luma(), c.plainLuma, 4) << "row " << c.y;
    if (c.pictureBlue >= 0) {
      EXPECT_NEAR(PixelAt(frame, 400, c.y).b, c.pictureBlue, 4) << "row " << c.y;
    }
  }
  EXPECT_TRUE(Red(PixelAt(frame, 400, 300))) << "the held part is the picture's own";
}

TEST_F(UiRenderTest, FilledImagesShowTheirFraction) {
  struct Case {
    FillMethod method;
    glm::ivec2 lit, dark;  // offsets inside a 200x200 box at (170, 380)
  };
  // Offsets count down from the box's top left, so the Vertical case, lit at 160 and dark at 40,
  // expects filling from the bottom up.
  const Case cases[] = {
      {FillMethod::Horizontal, {40, 100}, {160, 100}},
      {FillMethod::Vertical, {100, 160}, {100, 40}},
      {FillMethod::Radial360, {150, 50}, {50, 150}},  // a quarter clockwise from twelve
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.method));
    UIImage* img = Fill("Gauge", {170, 380, 200, 200}, {1, 0, 0, 1});
    img->type = ImageType::Filled;
    img->fillMethod = c.method;
    img->fillAmount = c.method == FillMethod::Radial360 ? 0.25f : 0.5f;
    const Image frame = Frame();
    EXPECT_TRUE(Red(PixelAt(frame, 170 + c.lit.x, 380 + c.lit.y)));
    EXPECT_TRUE(Dark(PixelAt(frame, 170 + c.dark.x, 380 + c.dark.y)));
    // The next gauge takes the same box, so this one has to be gone first: a leftover Vertical
    // half would light (50, 150), the point the radial case needs dark.
    Destroy(&img->gameObject());
    Frame();
  }
}

TEST_F(UiRenderTest, RoundedPanelLeavesItsCornersAndPressedButtonTints) {
  UIImage* panel = Fill("Button", {120, 300, 300, 120}, Colors::White);
  panel->gameObject().AddComponent<RoundedCorners>()->radius = 40;
  panel->gameObject().AddComponent<Button>();
  Image img = Frame();
  // Two pixels in from the corner is about 54 pixels from the arc's centre at (160, 340), well
  // outside the radius of 40.
  EXPECT_TRUE(Dark(PixelAt(img, 122, 302))) << "corner cut away";
  EXPECT_GT(PixelAt(img, 270, 360).luma(), 250);

  Input::FingerDown(0, {270, 360});
  img = Frame();
  EXPECT_NEAR(PixelAt(img, 270, 360).luma(), 200, 3) << "pressed tint";
  Input::FingerUp(0);
  // One frame takes in the release before the next is measured, so the tint has a frame to clear.
  Frame();
  img = Frame();
  EXPECT_GT(PixelAt(img, 270, 360).luma(), 250);
}

TEST_F(UiRenderTest, FocusedFieldShowsACaretAfterItsText) {
  UIImage* bg = Fill("Field", {70, 400, 400, 60}, {0, 0, 0, 1});
  auto* field = bg->gameObject().AddComponent<InputField>();
  Text* t = Label("Text", {10, 0, 380, 60}, "", 32, {1, 0, 0, 1}, &bg->gameObject());
  t->alignment = TextAnchor::MiddleLeft;
  field->textComponent = t;
  field->SetText("ab");
  Frame();
  // The text starts at 70 + 10 = 80; another 25 pixels skip most of "ab" and leave the zone from
  // 105 to 165.
  const UIRect caretZone{70 + 10 + 25, 400, 60, 60};  // right of "ab" at 32 px
  auto caretColumns = [&](const Image& img) {
    // Columns with a tall run of red: a caret, not a glyph's bowl.
    int columns = 0;
    for (int x = static_cast<int>(caretZone.x); x < static_cast<int>(caretZone.xMax()); ++x) {
      int run = 0, best = 0;
      for (int y = 400; y < 460; ++y) {
        // Any pixel that isn't red restarts the run, so only an unbroken column of 28 or more
        // counts, nearly the full 32-pixel size.
        run = Red(PixelAt(img, x, y)) ? run + 1 : 0;
        best = std::max(best, run);
      }
      columns += best >= 28 ? 1 : 0;
    }
    return columns;
  };
  EXPECT_EQ(caretColumns(Frame()), 0) << "no caret without focus";
  field->ActivateInputField();
  // Every check draws a frame of its own: the caret must show in the first one after focus, and
  // the limit of four columns is measured on the second.
  EXPECT_GE(caretColumns(Frame()), 1);
  EXPECT_LE(caretColumns(Frame()), 4);
}

TEST_F(UiRenderTest, LabelsReuseTheirTexturesWhileFadingAndGUILabelsDrawOnTop) {
  Fill("Backdrop", {0, 0, 540, 960}, {0, 0, 1, 1});
  Text* t = Label("Reward", {0, 400, 540, 100}, "+25", 48, {1, 1, 1, 1});
  Frame();
  // Taken once the label has been drawn, so its own texture is already in the baseline.
  const int textures = window_->renderStats().textTextures;
  for (int i = 0; i < 30; ++i) {
    // Alpha ends at 1 - 29/30, about 0.03, and never reaches zero, so the label is still there to
    // draw in each frame. A cache keyed on colour or position would add textures here.
    t->color.a = 1.0f - i / 30.0f;  // the "+N" labels fade as they rise
    t->gameObject().GetComponent<RectTransform>()->anchoredPosition.y += 2.0f;
    Frame();
  }
  EXPECT_EQ(window_->renderStats().textTextures, textures);
  t->text = "+50";
  Frame();
  EXPECT_EQ(window_->renderStats().textTextures, textures + 1);

  // Added only after the texture counts, since its own text would change them.
  CreateGameObject("Overlay")->AddComponent<Overlay>();
  Frame();
  EXPECT_GT(Count(Frame(), {20, 20, 500, 100}, Red), 500) << "above the full-screen panel";
}

TEST_F(UiRenderTest, InterfaceScalesWithTheWindowInsideTheLetterbox) {
  Fill("Marker", {100, 100, 50, 50}, {1, 0, 0, 1});
  // The 540x960 picture fits at full scale, leaving bars of (1080 - 540) / 2 = 270 on each side.
  // The marker's centre, 125, moves to 395, and the old spot falls in the left bar.
  window_->Resize(1080, 960);
  Image img = Frame();
  EXPECT_TRUE(Red(PixelAt(img, 270 + 125, 125)));
  EXPECT_TRUE(Dark(PixelAt(img, 125, 125)));
  window_->Resize(270, 480);  // half size: everything at half scale
  img = Frame();
  ASSERT_EQ(img.width, 270);
  // At half scale the marker covers 50 to 75, so 62 is its middle and 80 lies just past its right
  // edge.
  EXPECT_TRUE(Red(PixelAt(img, 62, 62)));
  EXPECT_TRUE(Dark(PixelAt(img, 80, 62)));
}

// A plain TEST without the render fixture, so it checks for a display, makes its own window and
// clears the world itself.
TEST(MissingFont, LogsOnceAndDrawsNoText) {
  if (!HaveDisplay()) GTEST_SKIP() << "no display (DISPLAY is not set)";
  setenv("QUICKHANDS_FONT", "/nonexistent/font.ttf", 1);
  std::vector<std::string> lines;
  // Listening starts before the window is made, so that a line logged during its creation is
  // counted too.
  const int id = Debug::AddListener([&lines](std::string_view l) { lines.emplace_back(l); });
  WindowConfig c;
  c.hidden = true;
  c.audio = false;
  c.maxFps = 0;
  c.fixedStep = 1.0 / 60.0;
  std::string error;
  auto p = CreateWindowPlatform(c, &error);
  // Unset before any check can end the test, so that later tests in this process get their normal
  // font. The path must therefore be read while the window is being created.
  unsetenv("QUICKHANDS_FONT");
  ASSERT_TRUE(p) << error;
  GameObject* canvas = CreateGameObject("Canvas");
  canvas->AddComponent<Canvas>();
  canvas->AddComponent<RectTransform>()->Stretch();
  auto* t = canvas->AddComponent<Text>();
  t->text = "Hello 你好";
  t->fontSize = 80;
  t->color = Colors::White;
  // Several frames, so that a message repeated with each draw would push the count above one.
  for (int i = 0; i < 3; ++i) FrameLoop::RunFrame(*p);
  Image img;
  ASSERT_TRUE(dynamic_cast<WindowPlatform*>(p.get())->ReadFrame(img));
  Debug::RemoveListener(id);
  int lit = 0;
  // Stepping by four reads the red byte of each pixel, which is enough because the text is white
  // and any glyph would raise it.
  for (size_t i = 0; i < img.rgba.size(); i += 4) lit += img.rgba[i] > 10;
  EXPECT_EQ(lit, 0);
  int fontLines = 0;
  for (const auto& l : lines) fontLines += l.find("/nonexistent/font.ttf") != std::string::npos;
  EXPECT_EQ(fontLines, 1);
  // Clears the objects made here while the window still exists; p is destroyed only when the test
  // returns.
  World::Get().Reset();
}

}  // namespace
}  // namespace qh::test
