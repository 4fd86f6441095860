#include "content/gen/app_icon.h"

#include <algorithm>
#include <cmath>

#include "content/gen/canvas.h"
#include "content/gen/hands.h"

namespace qh::gen {

Image MakeAppIcon(int size) {
  size = std::clamp(size, 16, 1024);
  const float s = static_cast<float>(size);
  Canvas c(size, size);
  // A warm pool of light on dark wood, brighter where the coin lies.
  const glm::vec2 light(0.5f * s, 0.42f * s);
  c.Shade(glm::vec2(0.0f), glm::vec2(s), [](glm::vec2) { return -1.0f; },
          [&](glm::vec2 p) {
            const float t = std::clamp(glm::length(p - light) / (0.75f * s), 0.0f, 1.0f);
            return glm::mix(Rgb(0x6a4128), Rgb(0x241712), t);
          });
  // The coin, inside the middle 60 % so that every mask keeps it whole.
  const glm::vec2 coin(0.5f * s, 0.36f * s);
  const float r = 0.17f * s;
  c.FillDisk(coin + glm::vec2(0.0f, 0.02f * s), r, Rgb(0xb07808));
  c.FillDisk(coin, r * 0.97f, Rgb(0xffc93a));
  c.FillRing(coin, r * 0.73f, r * 0.1f, Rgb(0xe8a415));
  c.FillRoundedRect(coin - glm::vec2(0.17f, 0.47f) * r, coin + glm::vec2(0.17f, 0.47f) * r, 0.13f * r, Rgb(0xfff1b8));
  Image out = c.ToImage();

  // The hand comes up from the bottom edge towards the coin.
  const int handSize = static_cast<int>(std::lround(0.7f * s));
  const Image hand = RenderHandIcon("Hand01", handSize);
  const int ox = (size - handSize) / 2, oy = size - handSize;
  for (int y = 0; y < hand.height; ++y) {
    for (int x = 0; x < hand.width; ++x) {
      const std::uint8_t* src = hand.at(x, y);
      std::uint8_t* dst = out.at(ox + x, oy + y);
      const float a = src[3] / 255.0f;
      for (int k = 0; k < 3; ++k) dst[k] = static_cast<std::uint8_t>(std::lround(src[k] * a + dst[k] * (1.0f - a)));
    }
  }
  return out;
}

}  // namespace qh::gen
