// The browser build's icons in app/web/icons are the ones the art code draws today; when the
// art changes, `quickhands-art --web-icons app/web/icons` redraws them.
#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "content/gen/app_icon.h"

namespace qh::gen {
namespace {

TEST(AppIcon, TheCommittedIconsAreWhatTheArtCodeDraws) {
  for (int size : {192, 512}) {
    SCOPED_TRACE(size);
    const std::string file = std::string(QH_TEST_SOURCE_DIR) + "/app/web/icons/icon-" + std::to_string(size) + ".png";
    int w = 0, h = 0, n = 0;
    unsigned char* stored = stbi_load(file.c_str(), &w, &h, &n, 4);
    ASSERT_NE(stored, nullptr) << file;
    const Image drawn = MakeAppIcon(size);
    ASSERT_EQ(w, drawn.width);
    ASSERT_EQ(h, drawn.height);
    // Opaque all over (a launcher shows any hole as black), and the same picture up to the
    // last bit of rounding that other compiler settings may give.
    double difference = 0;
    int seeThrough = 0;
    for (size_t i = 0; i < drawn.rgba.size(); ++i) {
      difference += std::abs(int(stored[i]) - int(drawn.rgba[i]));
      if (i % 4 == 3) seeThrough += drawn.rgba[i] != 255;
    }
    stbi_image_free(stored);
    EXPECT_EQ(seeThrough, 0);
    EXPECT_LT(difference / drawn.rgba.size(), 0.5) << "redraw them: quickhands-art --web-icons app/web/icons";
  }
}

}  // namespace
}  // namespace qh::gen
