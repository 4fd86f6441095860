#include "content/gen/flags.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "content/gen/canvas.h"
#include "content/gen/flag_table.h"
#include "engine/core/log.h"

namespace qh::gen {

// Flag programs: ops separated by ';', arguments by spaces. x and y are fractions of the
// width and height; radii and widths are fractions of the height; colours are RRGGBB.
//   H c...             horizontal stripes, equal (repeat a colour for a wider one)
//   V c...             vertical stripes
//   R x0 y0 x1 y1 c    rectangle            P c x y x y ...   polygon
//   C x y r c          disk                 E x y rx ry c     ellipse
//   O x y r w c        ring                 M x y r x2 y2 r2 c  crescent: one disk minus another
//   S x y r rot c [points [inner]]          star, a tip up at rot 0 (degrees)
//   Y cx cy R a0 a1 n r c                   n stars along an arc (0 degrees right, 90 down)
//   G x0 y0 x1 y1 cols rows r c             stars on lattice points with even column+row
//   L x0 y0 x1 y1 w c  band between points   X w c     saltire
//   + x y w c          cross through (x, y)  T d c     hoist triangle reaching d of the width
//   Z x y r            clip to a disk until "Z 0 0 0"
//   U x0 y0 x1 y1      the Union Jack in a box
//   K name x y s c     emblem: leaf, wheel, david, pentagram, korea

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

struct Ctx {
  Canvas& canvas;
  glm::vec2 origin, size;
  bool diskClip = false;
  glm::vec2 clipCentre{0.0f};
  float clipRadius = 0;

  glm::vec2 P(float x, float y) const { return origin + glm::vec2(x * size.x, y * size.y); }
  float H(float h) const { return h * size.y; }

  template <class Sdf>
  void Fill(glm::vec2 lo, glm::vec2 hi, Sdf sdf, glm::vec4 colour) {
    lo = glm::max(lo, origin);
    hi = glm::min(hi, origin + size);
    if (lo.x >= hi.x || lo.y >= hi.y) return;
    const glm::vec2 vc = origin + 0.5f * size, vh = 0.5f * size;
    canvas.Fill(
        lo, hi,
        [&](glm::vec2 p) {
          float d = std::max(sdf(p), SdBox(p, vc, vh));
          if (diskClip) d = std::max(d, glm::length(p - clipCentre) - clipRadius);
          return d;
        },
        colour);
  }
  void Polygon(const std::vector<glm::vec2>& pts, glm::vec4 colour) {
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (auto p : pts) {
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
    const int n = static_cast<int>(pts.size());
    Fill(
        lo, hi, [&](glm::vec2 p) { return SdPolygon(p, pts.data(), n); }, colour);
  }
  void Rect(glm::vec2 a, glm::vec2 b, glm::vec4 colour) {
    const glm::vec2 lo = glm::min(a, b), hi = glm::max(a, b);
    Fill(
        lo, hi, [&](glm::vec2 p) { return SdBox(p, 0.5f * (lo + hi), 0.5f * (hi - lo)); }, colour);
  }
  void Disk(glm::vec2 c, float r, glm::vec4 colour) {
    Fill(
        c - glm::vec2(r), c + glm::vec2(r), [&](glm::vec2 p) { return glm::length(p - c) - r; }, colour);
  }
  void Band(glm::vec2 a, glm::vec2 b, float w, glm::vec4 colour) {
    Fill(
        glm::min(a, b) - glm::vec2(w), glm::max(a, b) + glm::vec2(w),
        [&](glm::vec2 p) { return SdSegment(p, a, b) - 0.5f * w; }, colour);
  }
  void Star(glm::vec2 c, float r, float rotDeg, glm::vec4 colour, int points = 5, float inner = 0.382f) {
    Polygon(StarPoints(c, r, r * inner, rotDeg * kPi / 180.0f, points), colour);
  }
  void Stroke(const std::vector<glm::vec2>& pts, float w, glm::vec4 colour) {
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (auto p : pts) {
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
    Fill(
        lo - glm::vec2(w), hi + glm::vec2(w),
        [&](glm::vec2 p) {
          float d = 1e9f;
          for (size_t i = 0; i < pts.size(); ++i) d = std::min(d, SdSegment(p, pts[i], pts[(i + 1) % pts.size()]));
          return d - 0.5f * w;
        },
        colour);
  }
  // A bar of the given length and thickness centred at c, its length along t.
  void Bar(glm::vec2 c, glm::vec2 t, float len, float thick, glm::vec4 colour) {
    const glm::vec2 n(-t.y, t.x);
    Polygon({c - t * (0.5f * len) - n * (0.5f * thick), c + t * (0.5f * len) - n * (0.5f * thick),
             c + t * (0.5f * len) + n * (0.5f * thick), c - t * (0.5f * len) + n * (0.5f * thick)},
            colour);
  }
};

// Right half of a simplified maple leaf, top tip first, y down, about [-1, 1] tall.
constexpr glm::vec2 kLeafHalf[] = {{0.00f, -1.00f}, {0.14f, -0.74f}, {0.30f, -0.82f}, {0.24f, -0.32f}, {0.44f, -0.52f},
                                   {0.52f, -0.40f}, {0.80f, -0.50f}, {0.72f, -0.24f}, {0.90f, -0.14f}, {0.54f, 0.16f},
                                   {0.62f, 0.32f},  {0.10f, 0.26f},  {0.06f, 0.26f},  {0.05f, 0.80f}};

void Emblem(Ctx& x, const std::string& name, glm::vec2 c, float s, glm::vec4 colour) {
  if (name == "leaf") {
    std::vector<glm::vec2> pts;
    for (auto p : kLeafHalf) pts.push_back(c + s * p);
    for (int i = static_cast<int>(std::size(kLeafHalf)) - 1; i >= 1; --i)
      pts.push_back(c + s * glm::vec2(-kLeafHalf[i].x, kLeafHalf[i].y));
    x.Polygon(pts, colour);
  } else if (name == "wheel") {
    x.Fill(
        c - glm::vec2(s * 1.1f), c + glm::vec2(s * 1.1f),
        [&](glm::vec2 p) { return std::abs(glm::length(p - c) - 0.93f * s) - 0.07f * s; }, colour);
    for (int k = 0; k < 24; ++k) {
      const float a = 2.0f * kPi * k / 24;
      const glm::vec2 d(std::cos(a), std::sin(a));
      x.Band(c + d * (0.12f * s), c + d * (0.9f * s), 0.05f * s, colour);
    }
    x.Disk(c, 0.18f * s, colour);
  } else if (name == "david") {
    for (float base : {-90.0f, 90.0f}) {
      std::vector<glm::vec2> tri;
      for (int k = 0; k < 3; ++k) {
        const float a = (base + 120.0f * k) * kPi / 180.0f;
        tri.push_back(c + s * glm::vec2(std::cos(a), std::sin(a)));
      }
      x.Stroke(tri, 0.17f * s, colour);
    }
  } else if (name == "pentagram") {
    std::vector<glm::vec2> pts;
    for (int k = 0; k < 5; ++k) {
      const float a = (-90.0f + 144.0f * k) * kPi / 180.0f;
      pts.push_back(c + s * glm::vec2(std::cos(a), std::sin(a)));
    }
    x.Stroke(pts, 0.12f * s, colour);
  } else if (name == "korea") {
    const glm::vec4 red = Rgb(0xCD2E3A), blue = Rgb(0x0047A0);
    const glm::vec2 a = glm::normalize(glm::vec2(3.0f, 2.0f)), up(a.y, -a.x);
    x.Disk(c, s, blue);
    x.Fill(
        c - glm::vec2(s), c + glm::vec2(s),
        [&](glm::vec2 p) { return std::max(glm::length(p - c) - s, -glm::dot(p - c, up)); }, red);
    x.Disk(c - a * (0.5f * s), 0.5f * s, red);
    x.Disk(c + a * (0.5f * s), 0.5f * s, blue);
    // Trigrams: 1 a solid bar, 0 a broken one, listed from the centre outward.
    struct Trigram {
      glm::vec2 dir;
      int bars[3];
    };
    const Trigram trigrams[] = {
        {-a, {1, 1, 1}}, {a, {0, 0, 0}}, {glm::vec2(a.x, -a.y), {0, 1, 0}}, {glm::vec2(-a.x, a.y), {1, 0, 1}}};
    const float thick = s / 6.0f, gap = s / 12.0f, len = s;
    for (const auto& t : trigrams) {
      const glm::vec2 along(-t.dir.y, t.dir.x);
      for (int k = 0; k < 3; ++k) {
        const glm::vec2 bc = c + t.dir * (1.75f * s + (k - 1) * (thick + gap));
        if (t.bars[k]) {
          x.Bar(bc, along, len, thick, colour);
        } else {
          const float piece = 0.5f * (len - gap);
          x.Bar(bc - along * (0.5f * (piece + gap)), along, piece, thick, colour);
          x.Bar(bc + along * (0.5f * (piece + gap)), along, piece, thick, colour);
        }
      }
    }
  } else {
    Debug::LogWarning("MakeFlag: unknown emblem \"" + name + "\"");
  }
}

std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= s.size()) {
    size_t end = s.find(sep, start);
    if (end == std::string::npos) end = s.size();
    if (end > start) out.push_back(s.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

void Run(Ctx& x, const char* program, int depth);

// One op; returns false when its arguments do not parse.
bool Op(Ctx& x, const std::vector<std::string>& t, int depth) {
  const std::string& op = t[0];
  auto num = [&](size_t i) { return i < t.size() ? std::strtof(t[i].c_str(), nullptr) : 0.0f; };
  auto col = [&](size_t i) {
    return Rgb(i < t.size() ? static_cast<unsigned>(std::strtoul(t[i].c_str(), nullptr, 16)) : 0u);
  };
  auto need = [&](size_t n) { return t.size() >= n; };
  if (op == "H" || op == "V") {
    const size_t n = t.size() - 1;
    if (n == 0) return false;
    // Each stripe runs to the far edge and the next covers it: no seams between them.
    for (size_t k = 0; k < n; ++k) {
      const float f = static_cast<float>(k) / n;
      x.Rect(op == "H" ? x.P(0, f) : x.P(f, 0), x.P(1, 1), col(k + 1));
    }
  } else if (op == "R") {
    if (!need(6)) return false;
    x.Rect(x.P(num(1), num(2)), x.P(num(3), num(4)), col(5));
  } else if (op == "P") {
    if (t.size() < 8) return false;
    std::vector<glm::vec2> pts;
    for (size_t i = 2; i + 1 < t.size(); i += 2) pts.push_back(x.P(num(i), num(i + 1)));
    x.Polygon(pts, col(1));
  } else if (op == "C") {
    if (!need(5)) return false;
    x.Disk(x.P(num(1), num(2)), x.H(num(3)), col(4));
  } else if (op == "E") {
    if (!need(6)) return false;
    const glm::vec2 c = x.P(num(1), num(2)), r(x.H(num(3)), x.H(num(4)));
    x.Fill(
        c - r, c + r, [&](glm::vec2 p) { return SdEllipse(p, c, r); }, col(5));
  } else if (op == "O") {
    if (!need(6)) return false;
    const glm::vec2 c = x.P(num(1), num(2));
    const float r = x.H(num(3)), w = x.H(num(4));
    x.Fill(
        c - glm::vec2(r + w), c + glm::vec2(r + w),
        [&](glm::vec2 p) { return std::abs(glm::length(p - c) - r) - 0.5f * w; }, col(5));
  } else if (op == "M") {
    if (!need(8)) return false;
    const glm::vec2 a = x.P(num(1), num(2)), b = x.P(num(4), num(5));
    const float ra = x.H(num(3)), rb = x.H(num(6));
    x.Fill(
        a - glm::vec2(ra), a + glm::vec2(ra),
        [&](glm::vec2 p) { return std::max(glm::length(p - a) - ra, rb - glm::length(p - b)); }, col(7));
  } else if (op == "S") {
    if (!need(6)) return false;
    x.Star(x.P(num(1), num(2)), x.H(num(3)), num(4), col(5), t.size() > 6 ? static_cast<int>(num(6)) : 5,
           t.size() > 7 ? num(7) : 0.382f);
  } else if (op == "Y") {
    if (!need(9)) return false;
    const glm::vec2 c = x.P(num(1), num(2));
    const float R = x.H(num(3)), a0 = num(4), a1 = num(5);
    const int n = std::max(1, static_cast<int>(num(6)));
    const bool full = std::abs(a1 - a0) >= 359.9f;
    for (int k = 0; k < n; ++k) {
      const float f = full ? static_cast<float>(k) / n : (n > 1 ? static_cast<float>(k) / (n - 1) : 0.5f);
      const float a = (a0 + (a1 - a0) * f) * kPi / 180.0f;
      x.Star(c + R * glm::vec2(std::cos(a), std::sin(a)), x.H(num(7)), 0.0f, col(8));
    }
  } else if (op == "G") {
    if (!need(9)) return false;
    const glm::vec2 lo = x.P(num(1), num(2)), hi = x.P(num(3), num(4));
    const int cols = static_cast<int>(num(5)), rows = static_cast<int>(num(6));
    for (int j = 0; j < rows; ++j)
      for (int i = 0; i < cols; ++i)
        if ((i + j) % 2 == 0)
          x.Star(lo + (hi - lo) * glm::vec2((i + 0.5f) / cols, (j + 0.5f) / rows), x.H(num(7)), 0.0f, col(8));
  } else if (op == "L") {
    if (!need(7)) return false;
    x.Band(x.P(num(1), num(2)), x.P(num(3), num(4)), x.H(num(5)), col(6));
  } else if (op == "X") {
    if (!need(3)) return false;
    const float w = x.H(num(1));
    for (auto [a, b] : {std::pair{x.P(0, 0), x.P(1, 1)}, std::pair{x.P(1, 0), x.P(0, 1)}}) {
      const glm::vec2 d = glm::normalize(b - a);
      x.Band(a - d * w, b + d * w, w, col(2));
    }
  } else if (op == "+") {
    if (!need(5)) return false;
    const glm::vec2 c = x.P(num(1), num(2));
    const float w = 0.5f * x.H(num(3));
    x.Rect(glm::vec2(c.x - w, x.origin.y), glm::vec2(c.x + w, x.origin.y + x.size.y), col(4));
    x.Rect(glm::vec2(x.origin.x, c.y - w), glm::vec2(x.origin.x + x.size.x, c.y + w), col(4));
  } else if (op == "T") {
    if (!need(3)) return false;
    x.Polygon({x.P(0, 0), x.P(num(1), 0.5f), x.P(0, 1)}, col(2));
  } else if (op == "Z") {
    if (!need(4)) return false;
    x.diskClip = num(3) > 0;
    x.clipCentre = x.P(num(1), num(2));
    x.clipRadius = x.H(num(3));
  } else if (op == "U") {
    if (!need(5) || depth > 0) return false;
    Ctx sub{x.canvas, x.P(num(1), num(2)), x.P(num(3), num(4)) - x.P(num(1), num(2))};
    for (int i = 0; i < kFlagTableSize; ++i)
      if (std::string(kFlagTable[i].code) == "GB") Run(sub, kFlagTable[i].program, depth + 1);
  } else if (op == "K") {
    if (!need(6)) return false;
    Emblem(x, t[1], x.P(num(2), num(3)), x.H(num(4)), col(5));
  } else {
    return false;
  }
  return true;
}

void Run(Ctx& x, const char* program, int depth) {
  for (const std::string& cmd : Split(program, ';')) {
    const std::vector<std::string> tokens = Split(cmd, ' ');
    if (tokens.empty()) continue;
    if (!Op(x, tokens, depth)) Debug::LogWarning("MakeFlag: bad flag op \"" + cmd + "\"");
  }
}

}  // namespace

int CountryCount() { return kFlagTableSize; }

std::string_view CountryName(int i) { return i >= 0 && i < kFlagTableSize ? kFlagTable[i].name : ""; }

std::string_view CountryCode(int i) { return i >= 0 && i < kFlagTableSize ? kFlagTable[i].code : ""; }

Image MakeFlag(int countryIndex, int width, int height) {
  if (width < 1 || height < 1 || width > 4096 || height > 4096) {
    Debug::LogWarning("MakeFlag: size " + std::to_string(width) + "x" + std::to_string(height) +
                      " out of range, using 96x64");
    width = 96;
    height = 64;
  }
  Canvas canvas(width, height);
  if (countryIndex < 0 || countryIndex >= kFlagTableSize) {
    Debug::LogWarning("MakeFlag: no country " + std::to_string(countryIndex) + " (0.." +
                      std::to_string(kFlagTableSize - 1) + ")");
    canvas.Clear(Rgb(0x9AA0A6));
    return canvas.ToImage();
  }
  Ctx x{canvas, glm::vec2(0.0f), glm::vec2(width, height)};
  Run(x, kFlagTable[countryIndex].program, 0);
  return canvas.ToImage();
}

}  // namespace qh::gen
