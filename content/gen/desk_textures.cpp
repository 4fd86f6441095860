#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "content/gen/colour.h"
#include "content/gen/desk.h"
#include "content/gen/noise.h"
#include "engine/core/log.h"

namespace qh::gen {

namespace {

using glm::vec3;
constexpr float kTau = 2.0f * std::numbers::pi_v<float>;

vec3 Hex(unsigned c) { return vec3(Rgb(c)); }
float Fract(float x) { return x - std::floor(x); }

// Every pattern is a function of (u, v) in [0, 1), periodic in both, so the picture tiles.
// Features are set in cells across the picture, never in pixels, and none is finer than
// a few texels at 512: the same desk at any size, and no pixel noise when magnified.
struct P {
  float u, v;
  int size;
  // Tileable noise at `period` cells across the picture.
  float N(int period, std::uint32_t seed) const { return ValueNoise(u * period, v * period, period, seed); }
  float N(int px, int py, std::uint32_t seed) const { return ValueNoise(u * px, v * py, px, py, seed); }
  float F(int period, int octaves, std::uint32_t seed, float gain = 0.5f) const {
    return Fbm(u * period, v * period, period, octaves, seed, gain);
  }
  float F(int px, int py, int octaves, std::uint32_t seed) const { return Fbm(u * px, v * py, px, py, octaves, seed); }
};

// Round specks, `cells` across, in a share `density` of the cells, `radius` in cell sizes
// (sizes vary by a third); soft-edged, so they stay round when magnified.
float Specks(const P& p, int cells, std::uint32_t seed, float density, float radius) {
  const Cell c = Worley(p.u * cells, p.v * cells, cells, seed, 0.7f);
  if ((c.id % 1024u) / 1024.0f >= density) return 0.0f;
  const float r = radius * (0.75f + 0.5f * ((c.id >> 10) % 256u) / 255.0f);
  return 1.0f - glm::smoothstep(0.7f * r, 1.1f * r, c.f1);
}

struct Wood {
  int planks;  // boards across the width
  unsigned light, dark;
  float rings;      // ring frequency
  float warp;       // how wavy the grain runs
  float pores;      // strength of the dark pore streaks
  int boardsAlong;  // board-end joints down the length (0: none)
  std::uint32_t seed;
};

vec3 WoodAt(const P& p, const Wood& w) {
  const float pu = p.u * w.planks;
  const int k = std::min(static_cast<int>(pu), w.planks - 1);
  const float lu = pu - k;
  const float h = Hash01(k, 7, w.seed), h2 = Hash01(k, 9, w.seed);
  const float vv = Fract(p.v + h);
  // Distance from a pith somewhere beside the board, warped by slow noise.
  const float warp = Fbm(p.u * 4, vv * 3, 4, 3, 3, w.seed);
  const float d = (lu * 0.35f + h * 2.0f) + 0.05f * std::sin(kTau * vv + h * 6.0f) + w.warp * (warp - 0.5f);
  const float ring = Fract(d * w.rings);
  const float late = glm::smoothstep(0.55f, 0.88f, ring) * (1.0f - glm::smoothstep(0.9f, 1.0f, ring));
  vec3 c = Mix(Hex(w.light), Hex(w.dark), 0.65f * late + 0.2f * p.F(6, 3, w.seed + 5));
  c *= 0.9f + 0.2f * h2;  // boards differ a little
  // Pores: thin streaks along the grain.
  const float pore = ValueNoise(p.u * 192.0f, vv * 10.0f, 192, 10, w.seed + 11);
  c *= 1.0f - w.pores * glm::smoothstep(0.55f, 0.8f, pore);
  // Seams between boards and at board ends.
  const float seam = std::min(lu, 1.0f - lu) * (1.0f / w.planks);
  float dark = 1.0f - glm::smoothstep(0.0015f, 0.004f, seam);
  if (w.boardsAlong > 0) {
    const float along = Fract(vv * w.boardsAlong);
    dark = std::max(dark, 1.0f - glm::smoothstep(0.002f, 0.006f, std::min(along, 1.0f - along) / w.boardsAlong));
  }
  return c * (1.0f - 0.55f * dark);
}

vec3 Marble(const P& p, unsigned base, unsigned vein, unsigned vein2, std::uint32_t seed) {
  const float t = p.F(4, 5, seed);
  // Integer frequencies along both axes keep the veins continuous across the seam.
  const float s = std::sin(kTau * (2.0f * p.u + 1.0f * p.v) + 9.0f * t);
  const float veinMask = std::pow(1.0f - std::abs(s), 7.0f);
  const float fine =
      std::pow(1.0f - std::abs(std::sin(kTau * (3.0f * p.u - 2.0f * p.v) + 12.0f * p.F(8, 4, seed + 3))), 24.0f);
  vec3 c = Hex(base) * (0.92f + 0.12f * p.F(8, 4, seed + 7));
  c = Mix(c, Hex(vein), 0.85f * veinMask);
  c = Mix(c, Hex(vein2), 0.5f * fine);
  return c;
}

// Felt: soft mottling and a fine fuzz, nothing sharp.
vec3 Cloth(const P& p, unsigned base, std::uint32_t seed) {
  const float mottling = p.F(6, 4, seed);
  const float fuzz = p.F(48, 2, seed + 1), fine = p.N(128, seed + 2);
  return Hex(base) * (0.86f + 0.16f * mottling + 0.10f * (fuzz - 0.5f) + 0.05f * (fine - 0.5f));
}

vec3 Oak(const P& p) {
  return WoodAt(p, {5, 0xC89B62, 0x8E6236, 14.0f, 0.12f, 0.16f, 2, 101});
}

vec3 Walnut(const P& p) {
  return WoodAt(p, {3, 0x6B4630, 0x3A2418, 9.0f, 0.3f, 0.14f, 0, 202});
}

// Maple, narrow butcher-block strips.
vec3 Maple(const P& p) {
  return WoodAt(p, {9, 0xEAD3AC, 0xCFAE7E, 18.0f, 0.1f, 0.08f, 3, 303});
}

vec3 Cherry(const P& p) {
  return WoodAt(p, {4, 0xB0603A, 0x7A3A22, 12.0f, 0.2f, 0.12f, 1, 404});
}

// Bamboo: laminated strips with nodes.
vec3 Bamboo(const P& p) {
  const int strips = 12;
  const float su = p.u * strips;
  const int k = std::min(static_cast<int>(su), strips - 1);
  const float lu = su - k, h = Hash01(k, 1, 505);
  const float vv = Fract(p.v + h);
  vec3 c = Mix(Hex(0xE2C27A), Hex(0xC9A45C),
               0.5f * h + 0.3f * ValueNoise(p.u * 128.0f, vv * 6, 128, 6, 506));
  const float node = Fract(vv * 3.0f);
  c *= 1.0f - 0.25f * (1.0f - glm::smoothstep(0.0f, 0.025f, std::min(node, 1.0f - node)));
  c *= 1.0f - 0.3f * (1.0f - glm::smoothstep(0.0f, 0.06f, std::min(lu, 1.0f - lu)));
  return c;
}

vec3 WhiteMarble(const P& p) {
  return Marble(p, 0xEEEDEA, 0x8F9398, 0xB7B9BE, 606);
}

// Black marble with gold veins.
vec3 BlackMarble(const P& p) {
  return Marble(p, 0x1E1F23, 0xC9A85A, 0xE8E4DA, 707);
}

// Slate: layered, blue-grey, with a rusty bloom here and there and fine cleavage along the layers.
vec3 Slate(const P& p) {
  const float layers = p.F(2, 12, 5, 808);
  const float cleft = 1.0f - std::abs(std::sin(kTau * 3.0f * p.v + 6.0f * layers));
  vec3 c = Mix(Hex(0x3D4650), Hex(0x5A6571), p.F(6, 5, 809));
  c = Mix(c, Hex(0x6A5E52), 0.35f * glm::smoothstep(0.6f, 0.8f, p.F(3, 4, 811)));
  c *= 0.9f + 0.14f * glm::smoothstep(0.85f, 1.0f, cleft);
  return c * (0.95f + 0.1f * (p.F(24, 160, 2, 810) - 0.5f));
}

// Granite: interlocking crystal grains of milky quartz and pink and grey feldspar, warped
// so they do not read as tiles, and smaller grains of black mica among them.
vec3 Granite(const P& p) {
  const float wu = p.u + 0.02f * (p.F(6, 3, 913) - 0.5f), wv = p.v + 0.02f * (p.F(6, 3, 914) - 0.5f);
  const Cell g = Worley(wu * 80, wv * 80, 80, 909, 0.95f);
  const float pick = (g.id % 1000u) / 1000.0f;
  vec3 c = pick < 0.35f ? Hex(0xDDD6CF) : pick < 0.72f ? Hex(0xC4A499) : Hex(0xA39A96);
  c *= 0.9f + 0.16f * ((g.id >> 12) % 256u) / 255.0f;
  c *= 1.0f - 0.06f * (1.0f - glm::smoothstep(0.0f, 0.2f, g.f2 - g.f1));
  const Cell mica = Worley(wv * 150 + 0.5f, wu * 150, 150, 915, 0.95f);
  if (mica.id % 1000u < 160u) c = Mix(c, Hex(0x26252A), 0.9f * glm::smoothstep(0.02f, 0.12f, mica.f2 - mica.f1));
  return c * (0.94f + 0.1f * p.F(4, 3, 916));
}

// Terrazzo: chips in a cream matrix.
vec3 Terrazzo(const P& p) {
  const Cell cell = Worley(p.u * 20, p.v * 20, 20, 1001, 0.8f);
  vec3 c = Hex(0xE9E1D2) * (0.95f + 0.08f * p.F(16, 2, 1002));
  static constexpr unsigned kChips[] = {0xD9544D, 0x3E8E7E, 0xF2B544, 0x2F3B4C, 0xE8A2A0, 0xF7F3EA};
  const float chip = glm::smoothstep(0.26f, 0.32f, cell.f2 - cell.f1);
  if (cell.id % 5 < 3) c = Mix(c, Hex(kChips[(cell.id / 5) % 6]), chip);
  return c;
}

vec3 GreenFelt(const P& p) {
  return Cloth(p, 0x2E7D4F, 1101);
}

vec3 RedFelt(const P& p) {
  return Cloth(p, 0x9E2B2F, 1201);
}

// Denim: a twill of blue warp over white weft, in soft diagonal ridges; the warp threads
// vary along their length.
vec3 Denim(const P& p) {
  const float d = Fract(128.0f * (p.u + p.v));
  const float ridge = glm::smoothstep(0.1f, 0.4f, d) * (1.0f - glm::smoothstep(0.6f, 0.9f, d));
  vec3 c = Mix(Hex(0x5D7499), Hex(0x2F4F7F), ridge);
  const float fade = p.F(4, 4, 1301);
  c = Mix(c, Hex(0x9FB1CB), 0.35f * glm::smoothstep(0.55f, 0.8f, fade));
  return c * (0.9f + 0.2f * p.N(128, 16, 1302));
}

// Brushed steel: fine streaks along x.
vec3 BrushedSteel(const P& p) {
  const float streak = p.N(8, 256, 1401) * 0.6f + p.N(32, 128, 1402) * 0.4f;
  // Darker than a blade, so a knife over it still reads.
  return Hex(0x8C939B) * (0.86f + 0.22f * streak) + vec3(0.04f) * p.F(2, 3, 1403);
}

// Diamond plate: raised lozenges in a herringbone, lit from the top left.
vec3 DiamondPlate(const P& p) {
  const int n = 6;
  auto height = [&](float u, float v) {
    const float cu = u * n, cv = v * n;
    const int iu = static_cast<int>(std::floor(cu)), iv = static_cast<int>(std::floor(cv));
    const float lu = cu - iu - 0.5f, lv = cv - iv - 0.5f;
    const bool flip = ((iu + iv) & 1) != 0;
    const float a = flip ? (lu + lv) : (lu - lv), b = flip ? (lu - lv) : (lu + lv);
    const float d = (a * a) / 0.22f + (b * b) / 0.03f;  // a long lozenge
    return 1.0f - glm::smoothstep(0.6f, 1.0f, d);
  };
  const float e = 1.0f / p.size;
  const float h = height(p.u, p.v);
  const float dx = height(p.u + e, p.v) - height(p.u - e, p.v), dy = height(p.u, p.v + e) - height(p.u, p.v - e);
  const float light = std::clamp(1.0f - 3.0f * (dx + dy), 0.4f, 1.5f);
  vec3 c = Hex(0x899097) * (0.9f + 0.15f * p.N(4, 128, 1501));
  return c * (h > 0.02f ? light : 0.95f);
}

// Copper: brushed, with a broad sheen, a little tarnish and verdigris.
vec3 Copper(const P& p) {
  const float streak = 0.6f * p.N(6, 256, 1601) + 0.4f * p.N(24, 128, 1605);
  const float sheen = 0.5f + 0.5f * std::sin(kTau * (p.u + p.v));
  vec3 c = Mix(Hex(0xA8552E), Hex(0xF0A878), 0.25f + 0.45f * sheen + 0.3f * (streak - 0.5f));
  c = Mix(c, Hex(0x7A3E24), 0.25f * glm::smoothstep(0.62f, 0.85f, p.F(6, 4, 1603)));
  c = Mix(c, Hex(0x5FA892), 0.8f * glm::smoothstep(0.74f, 0.82f, p.F(10, 4, 1604)));
  return c;
}

// Checkerboard tiles with grout.
vec3 CheckerTiles(const P& p) {
  const int n = 6;
  const float cu = p.u * n, cv = p.v * n;
  const int iu = static_cast<int>(cu), iv = static_cast<int>(cv);
  const float lu = cu - iu, lv = cv - iv;
  const float h = Hash01(iu % n, iv % n, 1701);
  vec3 c = ((iu + iv) % 2 == 0) ? Hex(0xEDE6D6) : Hex(0x8E2E2A);
  c *= 0.94f + 0.1f * h + 0.06f * p.F(12, 3, 1702);
  const float edge = std::min({lu, 1.0f - lu, lv, 1.0f - lv}) / n;
  const float grout = 1.0f - glm::smoothstep(0.004f, 0.008f, edge);
  return Mix(c, Hex(0x9C968C), grout);
}

// Cork: granules.
vec3 Cork(const P& p) {
  const Cell cell = Worley(p.u * 48, p.v * 48, 48, 1801, 1.0f);
  const float shade = (cell.id % 1000) / 1000.0f;
  vec3 c = Mix(Hex(0xB98A57), Hex(0xD9AE78), shade);
  c *= 1.0f - 0.22f * (1.0f - glm::smoothstep(0.0f, 0.14f, cell.f2 - cell.f1));
  c *= (cell.id >> 11) % 5u == 0u ? 0.78f : 1.0f;  // darker granules here and there
  c = Mix(c, Hex(0x6A4528), 0.6f * Specks(p, 96, 1802, 0.25f, 0.22f));
  return c;
}

// Leather: creased grain.
vec3 Leather(const P& p) {
  const Cell cell = Worley(p.u * 40, p.v * 40, 40, 1901, 0.9f);
  vec3 c = Mix(Hex(0x6A3B22), Hex(0x8C5230), p.F(4, 4, 1902));
  c *= 1.0f - 0.3f * (1.0f - glm::smoothstep(0.0f, 0.1f, cell.f2 - cell.f1));
  c *= 0.95f + 0.1f * (1.0f - cell.f1);
  return c;
}

// Concrete: a cloudy grey with round pores and pale aggregate.
vec3 Concrete(const P& p) {
  vec3 c = Mix(Hex(0x8A8A86), Hex(0xA9A8A2), p.F(6, 5, 2001));
  c *= 0.96f + 0.1f * (p.F(64, 2, 2002) - 0.5f);
  c = Mix(c, Hex(0x6A6A64), 0.55f * Specks(p, 112, 2003, 0.3f, 0.2f));
  c = Mix(c, Hex(0xBDBAB1), 0.35f * Specks(p, 64, 2004, 0.35f, 0.28f));
  return c;
}

// Every desk texture: its name and its picture, in the game's order (DeskTex/0 first).
struct DeskKind {
  std::string_view name;
  vec3 (*sample)(const P& p);
};
constexpr DeskKind kDesks[] = {
    {"Oak", Oak},
    {"Walnut", Walnut},
    {"Maple", Maple},
    {"Cherry", Cherry},
    {"Bamboo", Bamboo},
    {"White marble", WhiteMarble},
    {"Black marble", BlackMarble},
    {"Slate", Slate},
    {"Granite", Granite},
    {"Terrazzo", Terrazzo},
    {"Green felt", GreenFelt},
    {"Red felt", RedFelt},
    {"Denim", Denim},
    {"Brushed steel", BrushedSteel},
    {"Diamond plate", DiamondPlate},
    {"Copper", Copper},
    {"Checker tiles", CheckerTiles},
    {"Cork", Cork},
    {"Leather", Leather},
    {"Concrete", Concrete},
};

}  // namespace

int DeskTextureCount() { return static_cast<int>(std::size(kDesks)); }

std::string_view DeskTextureName(int i) { return i >= 0 && i < DeskTextureCount() ? kDesks[i].name : ""; }

int CheckedDeskIndex(int i) {
  if (i >= 0 && i < DeskTextureCount()) return i;
  Debug::LogWarning("MakeDeskTexture: no desk texture " + std::to_string(i) + ", using 0");
  return 0;
}

void DrawDeskTextureRows(int i, Image& img, int y0, int y1) {
  if (i < 0 || i >= DeskTextureCount()) i = 0;
  const int size = img.width;
  y1 = std::min(y1, img.height);
  for (int y = std::max(0, y0); y < y1; ++y) {
    for (int x = 0; x < size; ++x) {
      const P p{(x + 0.5f) / size, (y + 0.5f) / size, size};
      const vec3 c = glm::clamp(kDesks[i].sample(p), 0.0f, 1.0f);
      std::uint8_t* px = img.at(x, y);
      for (int k = 0; k < 3; ++k) px[k] = static_cast<std::uint8_t>(c[k] * 255.0f + 0.5f);
      px[3] = 255;
    }
  }
}

Image MakeDeskTexture(int i, int size) {
  i = CheckedDeskIndex(i);
  if (size < 8 || size > 4096) {
    Debug::LogWarning("MakeDeskTexture: size " + std::to_string(size) + " out of range, using 256");
    size = 256;
  }
  Image img(size, size);
  DrawDeskTextureRows(i, img, 0, size);
  return img;
}

}  // namespace qh::gen
