#include "content/gen/desk_bake.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "content/gen/desk.h"
#include "engine/core/log.h"

namespace qh::gen {

namespace {

// The child desks: the adult materials' patterns (planks, felt, checks, terrazzo...) in
// candy colours, the pattern's light and dark kept as lighter and deeper shades of one
// colour. Green is left out, so the green banknotes stand out on every desk, and pale
// cyan, so the toy knives' blue blades do.
struct ToyDesk {
  int pattern;  // the adult desk texture whose pattern it takes
  std::uint32_t colour;
};
constexpr ToyDesk kToyDesks[] = {
    {16, 0xB69CFF}, {10, 0xFFC93C}, {9, 0xFF7EB6},  {2, 0x6FA8FF},  {11, 0xEE9CFF},
    {12, 0x5F7DFF}, {4, 0xFF8A6B},  {17, 0xFFE45C}, {5, 0xFFA3C6},  {16, 0xFFA53D},
    {10, 0x7F9CFF}, {11, 0xFF6FA8}, {14, 0x9AA8FF}, {0, 0xFFD36E},  {9, 0xD39CF5},
    {18, 0xFF9A4A}, {16, 0xFF6B7A}, {17, 0xFFB870}, {19, 0xA77BFF}, {15, 0xFF8FB0},
};

static_assert(std::size(kToyDesks) == 20, "one child desk for every adult one");

float Luma(const std::uint8_t* px) { return (0.2126f * px[0] + 0.7152f * px[1] + 0.0722f * px[2]) / 255.0f; }

}  // namespace

int DeskTextureSize(float scale) {
  int size = 128;
  while (size < 1024 && size < 480.0f * scale) size *= 2;
  return size;
}

DeskBake::DeskBake(int index, bool toy, int size) : toy_(toy) {
  index = CheckedDeskIndex(index);
  if (size < 8 || size > 4096) {
    Debug::LogWarning("DeskBake: size " + std::to_string(size) + " out of range, using 256");
    size = 256;
  }
  image_ = Image(size, size);
  pattern_ = toy ? kToyDesks[index].pattern : index;
  if (!toy) return;
  const std::uint32_t c = kToyDesks[index].colour;
  const float colour[3] = {((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f};
  // The child scene is lit brighter than the adult one: the light shade stays the colour
  // itself, so tiles and marble do not wash out to white.
  for (int k = 0; k < 3; ++k) {
    toyDeep_[k] = colour[k] * 0.62f;
    toyLight_[k] = colour[k] * 0.97f;
  }
  // The pattern's mean brightness from a small copy, the same whatever the size.
  const Image sample = MakeDeskTexture(pattern_, 64);
  double sum = 0.0;
  for (size_t p = 0; p < sample.rgba.size(); p += 4) sum += Luma(&sample.rgba[p]);
  meanLuma_ = std::max(0.05f, static_cast<float>(sum / (sample.rgba.size() / 4)));
}

void DeskBake::Rows(int y0, int y1) {
  DrawDeskTextureRows(pattern_, image_, y0, y1);
  if (!toy_) return;
  for (int y = y0; y < y1; ++y)
    for (int x = 0; x < image_.width; ++x) {
      std::uint8_t* px = image_.at(x, y);
      // Relative to the pattern's own mean, so a dark slate and a white marble both come out bright.
      const float t = std::clamp(0.75f + (Luma(px) / meanLuma_ - 1.0f), 0.0f, 1.0f);
      for (int k = 0; k < 3; ++k) {
        const float v = toyDeep_[k] + (toyLight_[k] - toyDeep_[k]) * t;
        px[k] = static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
      }
    }
}

bool DeskBake::Step(int rows) {
  const int end = std::min(image_.height, next_ + std::max(1, rows));
  if (next_ < end) Rows(next_, end);
  next_ = end;
  return done();
}

void DeskBake::Finish() {
  const int left = image_.height - next_;
  if (left <= 0) return;
#ifdef __EMSCRIPTEN__
  const int threads = 1;  // a page has no threads
#else
  const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 4);
#endif
  const int band = (left + threads - 1) / threads;
  std::vector<std::thread> helpers;
  std::vector<std::pair<int, int>> mine{{next_, std::min(image_.height, next_ + band)}};
  // Bands of rows are independent: each thread writes its own; a thread that cannot be
  // started leaves its band to this one.
  for (int t = 1; t < threads && next_ + t * band < image_.height; ++t) {
    const int y0 = next_ + t * band, y1 = std::min(image_.height, y0 + band);
    try {
      helpers.emplace_back([this, y0, y1] { Rows(y0, y1); });
    } catch (const std::system_error&) {
      mine.emplace_back(y0, y1);
    }
  }
  for (const auto& [y0, y1] : mine) Rows(y0, y1);
  for (std::thread& h : helpers) h.join();
  next_ = image_.height;
}

Image DeskBake::Take() {
  Image out = std::move(image_);
  image_ = Image();
  next_ = 0;
  return out;
}

Image MakeDeskLook(int index, bool toy, int size) {
  DeskBake bake(index, toy, size);
  bake.Finish();
  return bake.Take();
}

}  // namespace qh::gen
