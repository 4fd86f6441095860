// Names in any script: what the game's own face lacks (emoji, Hebrew, Arabic, Indic,
// Thai) comes from fallback faces. The raster's measurements of mixed runs, and frames
// through the real renderer: emoji in their own colours, other scripts as glyphs, not
// the missing-glyph box, and a caret that still lands after them.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "engine/render/gl/text_raster.h"
#include "engine/ui/canvas.h"
#include "engine/ui/input_field.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "tests/engine/render/ui_canvas_fixture.h"

namespace qh::test {
namespace {

constexpr const char* kGrin = "\xF0\x9F\x98\x80";  // 😀
// No font has a glyph here: it always draws as the box.
constexpr const char* kNoGlyph = "\xF4\x8F\xBF\xBD";  // U+10FFFD

std::unique_ptr<gl::TextRaster> Raster() {
  auto r = gl::CreateTextRaster();
  EXPECT_TRUE(r);
  return r;
}

TEST(TextFallback, MixedRunsMeasureAsTheSumOfTheirParts) {
  auto raster = Raster();
  ASSERT_TRUE(raster);
  struct Case {
    std::vector<std::string> parts;  // split where the face changes
  };
  const Case cases[] = {
      {{"Ana", kGrin, "bel"}},
      {{"Bob ", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"}},                      // שלום
      {{"\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87 ", "Kim"}},  // नमस्ते
      {{"\xE7\x8E\x8B", kGrin, kGrin, " 7"}},                                 // 王😀😀 7
  };
  for (bool bold : {false, true}) {  // names on the boards are bold: bold fallback files
    for (int px : {20, 32, 64, 160}) {  // the last line is taller than the emoji strike
      for (const Case& c : cases) {
        std::string whole;
        float sum = 0;
        for (const std::string& p : c.parts) {
          whole += p;
          sum += raster->Measure(p, px, bold, false);
        }
        SCOPED_TRACE(whole + " at " + std::to_string(px) + (bold ? " bold" : ""));
        const float w = raster->Measure(whole, px, bold, false);
        EXPECT_FLOAT_EQ(w, sum);
        gl::TextBitmap bmp;
        ASSERT_TRUE(raster->Render(whole, px, bold, false, bmp));
        EXPECT_EQ(bmp.width, static_cast<int>(std::ceil(w)));
        EXPECT_EQ(bmp.height, static_cast<int>(raster->Metrics(px, bold, false).height));
      }
    }
  }
}

TEST(TextFallback, AnEmojiIsOneGlyphAtTheLineHeightWhateverItsSequence) {
  auto raster = Raster();
  ASSERT_TRUE(raster);
  const int px = 32;
  const float line = raster->Metrics(px, false, false).height;
  const float one = raster->Measure(kGrin, px, false, false);
  EXPECT_GT(one, 0.8f * line);
  EXPECT_LT(one, 1.3f * line);
  const char* sequences[] = {
      "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD",                                      // thumbs up, skin tone
      "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7",  // family by joiners
      "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA",                                      // flag of Germany
      "\xE2\x9D\xA4\xEF\xB8\x8F",                                              // heart with the emoji selector
      "1\xEF\xB8\x8F\xE2\x83\xA3",                                             // keycap one
  };
  for (const char* s : sequences) {
    SCOPED_TRACE(s);
    EXPECT_NEAR(raster->Measure(s, px, false, false), one, 2.0f);
    const auto spans = raster->Spans(s);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_TRUE(spans[0].colour);
  }
}

TEST(TextFallback, SpansMarkTheEmojiAndCoverTheText) {
  auto raster = Raster();
  ASSERT_TRUE(raster);
  const std::string name = std::string("Ana") + kGrin + " Bo";
  const auto spans = raster->Spans(name);
  ASSERT_GE(spans.size(), 2u);
  size_t at = 0;
  for (const gl::TextSpan& s : spans) {
    EXPECT_EQ(s.begin, at);
    at = s.end;
    const bool hasEmoji = s.begin <= 3 && s.end >= 7;
    EXPECT_EQ(s.colour, hasEmoji) << name.substr(s.begin, s.end - s.begin);
  }
  EXPECT_EQ(at, name.size());
  const auto plain = raster->Spans("Ana Bo");
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_FALSE(plain[0].colour);
}

TEST(TextFallback, WithoutFallbackFontsTheBoxShowsAndTheLogSaysWhy) {
  // A fontconfig that knows only the game's own face.
  const auto dir = std::filesystem::temp_directory_path() / ("qh_fonts_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "cache");
  {
    std::ofstream conf(dir / "fonts.conf");
    conf << "<?xml version=\"1.0\"?>\n<fontconfig><dir>/usr/share/fonts/truetype/wqy</dir><cachedir>"
         << (dir / "cache").string() << "</cachedir></fontconfig>\n";
  }
  const char* before = std::getenv("FONTCONFIG_FILE");
  const std::string saved = before ? before : "";
  setenv("FONTCONFIG_FILE", (dir / "fonts.conf").c_str(), 1);
  std::vector<std::string> lines;
  const int id = Debug::AddListener([&lines](std::string_view l) { lines.emplace_back(l); });
  auto raster = Raster();
  ASSERT_TRUE(raster);
  const std::string name = std::string("Ana") + kGrin + kGrin;
  gl::TextBitmap bmp;
  EXPECT_TRUE(raster->Render(name, 32, false, false, bmp));
  EXPECT_GT(raster->Measure(name, 32, false, false), raster->Measure("Ana", 32, false, false));
  EXPECT_FALSE(raster->Spans(name).back().colour);
  if (before) setenv("FONTCONFIG_FILE", saved.c_str(), 1);
  else unsetenv("FONTCONFIG_FILE");
  Debug::RemoveListener(id);
  std::filesystem::remove_all(dir);
  int noEmojiFont = 0, noGlyph = 0;
  for (const auto& l : lines) {
    noEmojiFont += l.find("no colour emoji font installed (Debian: fonts-noto-color-emoji)") != std::string::npos;
    noGlyph += l.find("text: no installed font has U+1F600; it shows as a box") != std::string::npos;
  }
  EXPECT_EQ(noEmojiFont, 1);
  EXPECT_EQ(noGlyph, 1) << "once, however often it is drawn";
}

class TextFallbackRenderTest : public UiCanvasTest {
 protected:
  Text* Label(UIRect r, const std::string& text, int size, Color c, GameObject* parent = nullptr) {
    return AddLabel("Label", r, text, size, c, TextAnchor::MiddleLeft, parent);
  }
  // The grinning face's yellow: the red text colour did not tint it.
  static bool Yellow(Rgb p) { return p.r > 180 && p.g > 130 && p.b < 110; }
  static bool Lit(Rgb p) { return p.luma() > 60; }

};

TEST_F(TextFallbackRenderTest, AnEmojiInANameDrawsInItsOwnColoursBesideTintedLetters) {
  const UIRect row{20, 400, 500, 100};
  Text* t = Label(row, std::string("Ana") + kGrin, 64, {1, 0, 0, 1});
  Image img = Frame();
  auto raster = Raster();
  ASSERT_TRUE(raster);
  const float letters = raster->Measure("Ana", 64, false, false);
  const float emoji = raster->Measure(kGrin, 64, false, false);
  const UIRect left{20, 400, letters - 2, 100}, right{20 + letters + 1, 400, emoji - 2, 100};
  EXPECT_GT(Count(img, left, Red), 400) << "the letters take the text's colour";
  EXPECT_EQ(Count(img, left, Yellow), 0);
  EXPECT_GT(Count(img, right, Yellow), 800) << "the emoji keeps its yellow";
  EXPECT_EQ(Count(img, {20 + letters + emoji + 4, 400, 100, 100}, Lit), 0) << "nothing past the emoji's box";

  t->text = std::string("Ana") + kNoGlyph;  // the box, for contrast
  img = Frame();
  EXPECT_EQ(Count(img, right, Yellow), 0);
}

TEST_F(TextFallbackRenderTest, AnEmojiSequenceWiderThanItsLabelBreaksOnlyBetweenWholeEmoji) {
  // Three families (man, joiner, woman, joiner, girl) in a label one emoji wide.
  const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
  Text* t = Label({20, 100, 50, 700}, family + family + family, 32, {1, 1, 1, 1});
  t->alignment = TextAnchor::UpperLeft;
  t->wrap = true;
  const Image img = Frame();
  // Bands of rows with colour: one per line.
  int bands = 0;
  bool inBand = false;
  for (int y = 100; y < 800; ++y) {
    const bool lit = Count(img, {20, static_cast<float>(y), 60, 1}, Lit) > 0;
    bands += lit && !inBand;
    inBand = lit;
  }
  EXPECT_EQ(bands, 3) << "a family per line, not a person per line";
}

TEST_F(TextFallbackRenderTest, OtherScriptsDrawAsGlyphsNotBoxes) {
  struct Case {
    const char* script;
    const char* text;
  };
  const Case cases[] = {
      {"Hebrew", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"},                                    // שלום
      {"Arabic", "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7"},                            // مرحبا
      {"Devanagari", "\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87"},  // नमस्ते
      {"Thai", "\xE0\xB8\xAA\xE0\xB8\xA7\xE0\xB8\xB1\xE0\xB8\xAA\xE0\xB8\x94\xE0\xB8\xB5"},       // สวัสดี
  };
  const UIRect r{20, 400, 500, 100};
  Text* t = Label(r, "", 48, {1, 1, 1, 1});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    t->text = c.text;
    const Image glyphs = Frame();
    // As many boxes as the text has characters: what a missing face would draw.
    std::string boxes;
    for (const char* p = c.text; *p; ++p)
      if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80) boxes += kNoGlyph;
    t->text = boxes;
    const Image box = Frame();
    const int ink = Count(glyphs, r, Lit);
    EXPECT_GT(ink, 150);
    int differ = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.yMax()); ++y)
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.xMax()); ++x)
        differ += Lit(PixelAt(glyphs, x, y)) != Lit(PixelAt(box, x, y));
    EXPECT_GT(differ, ink / 3) << "the glyphs are not the box";
  }
}

TEST_F(TextFallbackRenderTest, TheCaretLandsAfterAnEmojiInTheNameField) {
  GameObject* bg = Box("Field", {70, 400, 400, 60});
  bg->AddComponent<UIImage>()->color = {0, 0, 0, 1};
  auto* field = bg->AddComponent<InputField>();
  Text* t = Label({10, 0, 380, 60}, "", 32, {1, 0, 0, 1}, bg);
  field->textComponent = t;
  field->SetText(std::string("a") + kGrin);
  field->ActivateInputField();
  Frame();
  auto raster = Raster();
  ASSERT_TRUE(raster);
  const float end = 80 + raster->Measure(std::string("a") + kGrin, 32, false, false);
  // The caret is a tall red column; the one found nearest the text's end.
  Image img;
  int caretX = -1;
  for (int attempt = 0; attempt < 60 && caretX < 0; ++attempt) {
    img = Frame();
    for (int x = 80; x < 470 && caretX < 0; ++x) {
      int run = 0, best = 0;
      for (int y = 400; y < 460; ++y) {
        run = Red(PixelAt(img, x, y)) ? run + 1 : 0;
        best = std::max(best, run);
      }
      if (best >= 28) caretX = x;
    }
  }
  ASSERT_GE(caretX, 0) << "a caret shows while the field is focused";
  EXPECT_NEAR(caretX, end, 2.0f);
  EXPECT_GT(Count(img, {81, 400, end - 82, 60}, Yellow), 200) << "the emoji before the caret";
}

}  // namespace
}  // namespace qh::test
