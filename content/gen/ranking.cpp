/*
 * Paints a rounded metallic card whose four-colour palette depends on the ranking place. Three
 * layers go onto one canvas, and their order matters: a solid shape in the rim colour, a shaded
 * face inset over it, then a thin highlight line. All three outlines come from the same distance
 * function, so they stay concentric.
 */
#include <algorithm>
#include <cmath>

#include "content/gen/canvas.h"
#include "content/gen/flags.h"

namespace qh::gen {

Image MakeRankingBackground(int place, int width, int height) {
  width = std::clamp(width, 8, 4096);
  height = std::clamp(height, 8, 4096);
  struct Metal {
    unsigned light, mid, dark, rim;
  };
  static constexpr Metal kGold{0xFFF1A8, 0xF2C14E, 0xC38A1C, 0x8E5F10};
  static constexpr Metal kSilver{0xFBFCFD, 0xD3D9E0, 0x9AA4AE, 0x66707B};
  static constexpr Metal kBronze{0xF8D2AC, 0xD28C50, 0x9C5C2C, 0x6A3A1A};
  static constexpr Metal kPlain{0xE3EEFA, 0x9FB8D6, 0x6A86A8, 0x44597A};
  // Any place other than 1, 2 or 3, zero and negatives included, gets the plain palette.
  const Metal& m = place == 1 ? kGold : place == 2 ? kSilver : place == 3 ? kBronze : kPlain;

  Canvas c(width, height);
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  const float radius = 0.32f * std::min(w, h), rim = std::max(1.5f, 0.05f * h);
  const glm::vec2 lo(0.5f, 0.5f), hi(w - 0.5f, h - 0.5f), centre = 0.5f * (lo + hi), half = 0.5f * (hi - lo);
  auto card = [&](glm::vec2 p, float inset) {
    const float r = std::max(0.0f, radius - inset);
    // The box shrinks by inset + r and the final - r grows it back with round corners, so the edge
    // moves in by exactly the inset. On a 200 by 100 card the radius is 32, and the face, inset by
    // 5, has corners of 27.
    return SdBox(p, centre, half - glm::vec2(inset + r)) - r;
  };
  c.Fill(
      lo, hi, [&](glm::vec2 p) { return card(p, 0.0f); }, Rgb(m.rim));
  // Brushed metal: bright top, a dark band below the middle, light again at the bottom,
  // with a diagonal sheen.
  c.Shade(
      lo, hi, [&](glm::vec2 p) { return card(p, rim); },
      [&](glm::vec2 p) {
        const float t = p.y / h;
        // Neighbouring bands share their end colour, mid at 0.45 and dark at 0.62, so no step
        // shows between them.
        glm::vec4 col = t < 0.45f   ? Mix(Rgb(m.light), Rgb(m.mid), t / 0.45f)
                        : t < 0.62f ? Mix(Rgb(m.mid), Rgb(m.dark), (t - 0.45f) / 0.17f)
                                    : Mix(Rgb(m.dark), Rgb(m.mid), (t - 0.62f) / 0.38f);
        const float diag = (p.x - 1.4f * p.y) / w;
        // Two streaks, a wide one and a fainter narrow one, peak where diag is 0.22 and 0.34; each
        // pixel down moves them 1.4 pixels right.
        const float sheen = std::exp(-std::pow((diag - 0.22f) / 0.06f, 2.0f)) +
                            0.6f * std::exp(-std::pow((diag - 0.34f) / 0.025f, 2.0f));
        const float brush = 0.03f * std::sin(p.y * 2.1f) * std::sin(p.x * 0.05f + p.y * 0.3f);
        col = Mix(col, Rgb(m.light), 0.35f * sheen);
        return glm::vec4(glm::vec3(col) * (1.0f + brush), 1.0f);
      });
  // A thin highlight just inside the rim.
  c.Fill(
      lo, hi, [&](glm::vec2 p) { return std::abs(card(p, rim + 1.5f)) - 0.6f; }, Rgb(m.light, 0.7f));
  return c.ToImage();
}

}  // namespace qh::gen
