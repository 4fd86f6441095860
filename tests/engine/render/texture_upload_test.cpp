// Textures on the GPU: pixels a maker can make again are let go once uploaded and made
// again for a new context; mipmap levels are complete and average the picture.
#include "tests/engine/render/render_fixture.h"

namespace qh::test {
namespace {

Image Solid(std::uint8_t r, std::uint8_t g, std::uint8_t b, int size = 4) {
  Image img(size, size);
  for (int i = 0; i < size * size; ++i) {
    std::uint8_t* p = &img.rgba[static_cast<size_t>(i) * 4];
    p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
  }
  return img;
}

class TextureUploadTest : public RenderTest {
 protected:
  // A fresh window and GL context: nothing of the last one's textures is on its GPU.
  void NewWindow() {
    World::Get().Reset();
    platform_.reset();
    WindowConfig c = WindowConfig::Offscreen();
    c.msaaSamples = 0;
    std::string error;
    platform_ = CreateWindowPlatform(c, &error);
    ASSERT_TRUE(platform_) << error;
    window_ = dynamic_cast<WindowPlatform*>(platform_.get());
  }
  Rgb Centre(const std::shared_ptr<Texture>& tex, float half = 1.0f) {
    AddCamera();
    AddPanel("Panel", {0, 0, 0}, half, Colors::White)->material->mainTexture = tex;
    const Rgb p = PixelAt(Frame(), 270, 480);
    World::Get().Reset();
    return p;
  }
};

TEST_F(TextureUploadTest, AMadeTextureKeepsNoPixelsOnceUploadedAndIsMadeAgainForANewContext) {
  int made = 0;
  auto tex = std::make_shared<Texture>("made", [&made](float) {
    ++made;
    return Solid(0, 255, 0);
  });
  EXPECT_EQ(made, 0) << "nothing is made before it is needed";
  EXPECT_GT(Centre(tex).g, 200);
  EXPECT_FALSE(tex->hasPixels());
  EXPECT_EQ(tex->width(), 4) << "the size is remembered without the pixels";
  EXPECT_GT(Centre(tex).g, 200);
  EXPECT_EQ(made, 1) << "drawn again from the GPU copy";

  NewWindow();
  EXPECT_GT(Centre(tex).g, 200);
  EXPECT_EQ(made, 2);

  // Given pixels have nothing to make them again: they stay.
  auto given = std::make_shared<Texture>("given", Solid(255, 0, 0));
  EXPECT_GT(Centre(given).r, 200);
  EXPECT_TRUE(given->hasPixels());
  NewWindow();
  EXPECT_GT(Centre(given).r, 200);
}

TEST_F(TextureUploadTest, AFarPictureShowsTheAverageOfItsTexels) {
  // One-texel red and blue checks, even and odd sizes: far away only their mix shows.
  for (int size : {256, 255, 100}) {
    SCOPED_TRACE(size);
    Image checks(size, size);
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        std::uint8_t* p = checks.at(x, y);
        const bool red = (x + y) % 2 == 0;
        p[0] = red ? 255 : 0, p[1] = 0, p[2] = red ? 0 : 255, p[3] = 255;
      }
    const Rgb p = Centre(std::make_shared<Texture>("checks", std::move(checks)), 0.05f);
    EXPECT_NEAR(p.r, 128, 30);
    EXPECT_NEAR(p.b, 128, 30);
    EXPECT_LT(p.g, 10);
  }
}

}  // namespace
}  // namespace qh::test
