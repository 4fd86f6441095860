// One raster serves every size a frame asks for: what a size measures and draws must not
// depend on the sizes asked for before it.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/gl/text_raster.h"

namespace qh::test {
namespace {

struct Drawn {
  float width = 0;
  gl::FontMetrics metrics;
  gl::TextBitmap bitmap;
};

Drawn Draw(gl::TextRaster& r, const std::string& text, int px, bool bold) {
  Drawn d;
  d.width = r.Measure(text, px, bold, false);
  d.metrics = r.Metrics(px, bold, false);
  EXPECT_TRUE(r.Render(text, px, bold, false, d.bitmap));
  return d;
}

TEST(TextSizes, ASizeDrawsTheSameWhateverSizeCameBefore) {
  const std::string texts[] = {
      "Level 12",
      "\xE9\x92\xB1\xE5\xA4\x9A\xE5\xA4\x9A",           // 钱多多
      "Bob \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D",           // Bob שלום: a fallback face
  };
  const int sizes[] = {20, 64, 20, 33, 64, 33};
  auto mixed = gl::CreateTextRaster();
  ASSERT_TRUE(mixed);
  for (bool bold : {false, true})
    for (const std::string& text : texts)
      for (int px : sizes) {
        SCOPED_TRACE(text + " at " + std::to_string(px) + (bold ? " bold" : ""));
        auto fresh = gl::CreateTextRaster();  // has only ever seen this size
        const Drawn want = Draw(*fresh, text, px, bold);
        const Drawn got = Draw(*mixed, text, px, bold);
        EXPECT_FLOAT_EQ(got.width, want.width);
        EXPECT_FLOAT_EQ(got.metrics.ascent, want.metrics.ascent);
        EXPECT_FLOAT_EQ(got.metrics.height, want.metrics.height);
        EXPECT_FLOAT_EQ(got.metrics.lineSkip, want.metrics.lineSkip);
        EXPECT_EQ(got.bitmap.width, want.bitmap.width);
        EXPECT_EQ(got.bitmap.height, want.bitmap.height);
        EXPECT_TRUE(got.bitmap.rgba == want.bitmap.rgba);
      }
}

}  // namespace
}  // namespace qh::test
