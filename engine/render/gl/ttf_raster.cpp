// Text shapes on the desktop: SDL2_ttf with WenQuanYi Micro Hei (Latin and Chinese in one
// face; the path can be set with QUICKHANDS_FONT). What it lacks, emoji and other scripts
// in players' names, comes from fallback faces that fontconfig finds per character; a
// colour emoji face has one large bitmap strike, scaled here to the line's height.
#include <SDL.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/log.h"
#include "engine/render/gl/text_raster.h"
#include "engine/render/gl/ttf_font_finder.h"
#include "engine/render/gl/ttf_runs.h"

namespace qh::gl {
namespace {

constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
// Bounds missing_ and with it the warnings: after 16 different characters, further ones are
// neither stored nor logged.
constexpr size_t kMissingLogLimit = 16;

// A font file mapped read-only: its pages are the file's, shared with every process that
// maps it and dropped by the kernel under pressure, where a copy would be ours alone.
class MappedFile {
 public:
  MappedFile() = default;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile() {
    if (bytes_) munmap(bytes_, size_);
  }
  bool Map(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (fstat(fd, &st) == 0 && st.st_size > 0 && S_ISREG(st.st_mode)) {
      void* p = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
      if (p != MAP_FAILED) {
        bytes_ = p;
        size_ = static_cast<size_t>(st.st_size);
      }
    }
    close(fd);
    return bytes_ != nullptr;
  }
  bool empty() const { return bytes_ == nullptr; }
  const void* data() const { return bytes_; }
  size_t size() const { return size_; }

 private:
  void* bytes_ = nullptr;
  size_t size_ = 0;
};

struct Face {
  std::string path;
  int index = 0;
  bool colour = false;
  bool bold = false;  // a bold file: no synthetic bold on top
  MappedFile data;                  // the primary's file, mapped once; fallbacks open by path
  TTF_Font* probe = nullptr;        // coverage; a colour face's only size
  // One font per style and script, set to each call's size: every open font carries its
  // own FreeType and HarfBuzz tables and glyph cache, a few hundred kB a size.
  struct Sized {
    TTF_Font* font = nullptr;
    int px = 0;
  };
  std::unordered_map<std::string, Sized> styles;

  ~Face() {
    for (auto& [k, f] : styles)
      if (f.font) TTF_CloseFont(f.font);
    if (probe) TTF_CloseFont(probe);
  }
  TTF_Font* Open(int px) const {
    if (data.empty()) return TTF_OpenFontIndex(path.c_str(), px, index);
    // Every size of the primary opens from the same memory.
    SDL_RWops* rw = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
    return rw ? TTF_OpenFontIndexRW(rw, 1, px, index) : nullptr;
  }
};


struct Rgba {
  std::vector<std::uint8_t> px;
  int w = 0, h = 0;
};

// Takes ownership of s and frees it on each path. Null is accepted, so a failed render can be
// passed straight in and comes out as an empty Rgba.
Rgba FromSurface(SDL_Surface* s) {
  Rgba out;
  if (!s) return out;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
  SDL_FreeSurface(s);
  if (!rgba) return out;
  out.w = rgba->w;
  out.h = rgba->h;
  out.px.resize(static_cast<size_t>(out.w) * out.h * 4);
  // Copied row by row because a surface's pitch can be larger than its width times 4, while px is
  // tightly packed.
  for (int y = 0; y < out.h; ++y)
    std::memcpy(&out.px[static_cast<size_t>(y) * out.w * 4], static_cast<const char*>(rgba->pixels) + y * rgba->pitch,
                static_cast<size_t>(out.w) * 4);
  SDL_FreeSurface(rgba);
  return out;
}

// Bilinear in premultiplied alpha, for a line taller than the strike.
Rgba Enlarged(const Rgba& src, int w, int h) {
  Rgba out;
  out.w = w;
  out.h = h;
  out.px.assign(static_cast<size_t>(w) * h * 4, 0);
  // Colour comes back as 0 to 255 already multiplied by alpha, alpha itself as 0 to 1. Coordinates
  // outside the source are clamped to its edge.
  auto at = [&](int x, int y, int k) {
    const size_t row = static_cast<size_t>(std::clamp(y, 0, src.h - 1)) * src.w;
    const std::uint8_t* p = &src.px[(row + std::clamp(x, 0, src.w - 1)) * 4];
    return k == 3 ? p[3] / 255.0f : p[k] * (p[3] / 255.0f);
  };
  for (int y = 0; y < h; ++y) {
    // Maps pixel centres to pixel centres. From 2 rows to 4, y = 0 gives -0.25, so y0 = -1 and ty
    // = 0.75, and both samples clamp to row 0. The floor matters here: a plain cast would give 0
    // and a negative weight.
    const float fy = (y + 0.5f) * src.h / h - 0.5f;
    const int y0 = static_cast<int>(std::floor(fy));
    const float ty = fy - y0;
    for (int x = 0; x < w; ++x) {
      const float fx = (x + 0.5f) * src.w / w - 0.5f;
      const int x0 = static_cast<int>(std::floor(fx));
      const float tx = fx - x0;
      float v[4];
      for (int k = 0; k < 4; ++k)
        v[k] = (at(x0, y0, k) * (1 - tx) + at(x0 + 1, y0, k) * tx) * (1 - ty) +
               (at(x0, y0 + 1, k) * (1 - tx) + at(x0 + 1, y0 + 1, k) * tx) * ty;
      std::uint8_t* d = &out.px[(static_cast<size_t>(y) * w + x) * 4];
      // Undoes the premultiplication. A fully transparent pixel has no colour to recover and would
      // divide by zero, so it keeps the zeros from assign.
      if (v[3] > 0)
        for (int k = 0; k < 3; ++k) d[k] = static_cast<std::uint8_t>(std::min(255.0f, v[k] / v[3] + 0.5f));
      d[3] = static_cast<std::uint8_t>(v[3] * 255.0f + 0.5f);
    }
  }
  return out;
}

// Area average in premultiplied alpha, so a large emoji strike shrinks without fringes.
Rgba Scaled(const Rgba& src, int w, int h) {
  // One side larger than the source is enough to send both through Enlarged, so below this line
  // neither side grows. An empty source skips it and gives a transparent w by h image.
  if (src.w > 0 && src.h > 0 && (w > src.w || h > src.h)) return Enlarged(src, w, h);
  Rgba out;
  out.w = w;
  out.h = h;
  out.px.assign(static_cast<size_t>(w) * h * 4, 0);
  if (src.w <= 0 || src.h <= 0) return out;
  for (int y = 0; y < h; ++y) {
    // Whole source rows per output row: from 10 rows to 4 the bounds are 0, 2, 5, 7, 10, so each
    // source row is counted exactly once.
    const int y0 = y * src.h / h, y1 = std::max(y0 + 1, (y + 1) * src.h / h);
    for (int x = 0; x < w; ++x) {
      const int x0 = x * src.w / w, x1 = std::max(x0 + 1, (x + 1) * src.w / w);
      std::uint32_t r = 0, g = 0, b = 0, a = 0;
      for (int v = y0; v < y1; ++v) {
        const std::uint8_t* p = &src.px[(static_cast<size_t>(v) * src.w + x0) * 4];
        for (int u = x0; u < x1; ++u, p += 4) {
          // Weighted by alpha so that transparent pixels add no colour. Each term is at most
          // 65025, which leaves room in 32 bits for about 66,000 source pixels per output pixel.
          r += p[0] * p[3];
          g += p[1] * p[3];
          b += p[2] * p[3];
          a += p[3];
        }
      }
      std::uint8_t* d = &out.px[(static_cast<size_t>(y) * w + x) * 4];
      if (a > 0) {
        // Divides by the summed alpha, not the pixel count. One opaque red and one transparent
        // pixel give r = 65025 and a = 255, so red stays 255, while alpha below becomes (255 + 1)
        // / 2 = 128.
        d[0] = static_cast<std::uint8_t>((r + a / 2) / a);
        d[1] = static_cast<std::uint8_t>((g + a / 2) / a);
        d[2] = static_cast<std::uint8_t>((b + a / 2) / a);
      }
      const auto n = static_cast<std::uint32_t>((y1 - y0) * (x1 - x0));
      d[3] = static_cast<std::uint8_t>((a + n / 2) / n);
    }
  }
  return out;
}

// Source over, straight alpha, clipped to the canvas.
void Blend(TextBitmap& dst, const Rgba& src, int ox, int oy) {
  for (int y = 0; y < src.h; ++y) {
    const int dy = oy + y;
    // Clipping is needed in normal use: a fallback face with a larger ascent than the primary
    // starts above the canvas.
    if (dy < 0 || dy >= dst.height) continue;
    for (int x = 0; x < src.w; ++x) {
      const int dx = ox + x;
      if (dx < 0 || dx >= dst.width) continue;
      const std::uint8_t* s = &src.px[(static_cast<size_t>(y) * src.w + x) * 4];
      std::uint8_t* d = &dst.rgba[(static_cast<size_t>(dy) * dst.width + dx) * 4];
      if (s[3] == 0) continue;
      if (d[3] == 0 || s[3] == 255) {
        std::memcpy(d, s, 4);
        continue;
      }
      const float sa = s[3] / 255.0f, da = d[3] / 255.0f;
      // Two half-opaque layers give 0.5 + 0.5 * 0.5 = 0.75. The sum is above zero because s[3] ==
      // 0 was skipped, so the division below is defined.
      const float oa = sa + da * (1.0f - sa);
      for (int k = 0; k < 3; ++k)
        d[k] = static_cast<std::uint8_t>((s[k] * sa + d[k] * da * (1.0f - sa)) / oa + 0.5f);
      d[3] = static_cast<std::uint8_t>(oa * 255.0f + 0.5f);
    }
  }
}

bool IsAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string CodeName(char32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
  return buf;
}

class TtfRaster final : public TextRaster {
 public:
  ~TtfRaster() override {
    // Fonts must close before TTF_Quit shuts the library down; left to the member's own
    // destruction they would close after it.
    faces_.clear();
    if (initedTtf_) TTF_Quit();
  }

  bool Open() {
    const char* env = std::getenv("QUICKHANDS_FONT");
    path_ = env && *env ? env : kDefaultFont;
    if (!TTF_WasInit()) {
      if (TTF_Init() != 0) {
        Debug::LogError(std::string("text: SDL_ttf cannot start (") + TTF_GetError() + "); no text will be drawn");
        return false;
      }
      initedTtf_ = true;
    }
    auto primary = std::make_unique<Face>();
    primary->path = path_;
    if (!primary->data.Map(path_)) {
      Debug::LogError("text: cannot read font " + path_ + " (set QUICKHANDS_FONT); no text will be drawn");
      return false;
    }
    primary->probe = primary->Open(16);
    if (!primary->probe) {
      Debug::LogError("text: " + path_ + " is not a font SDL_ttf can open (" + TTF_GetError() +
                      "); no text will be drawn");
      return false;
    }
    faces_.push_back(std::move(primary));
    return true;
  }

  const std::string& source() const override { return path_; }

  float Measure(std::string_view utf8, int px, bool bold, bool italic) override {
    float w = 0;
    // Sums the same RunWidth that Render advances by, which keeps carets and drawn runs in step.
    for (const FaceRun& r : Runs(utf8, bold)) w += RunWidth(r, utf8, px, bold, italic);
    return w;
  }

  FontMetrics Metrics(int px, bool bold, bool italic) override {
    FontMetrics m;
    if (TTF_Font* f = Font(0, px, bold, italic, {})) {
      m.ascent = static_cast<float>(TTF_FontAscent(f));
      // SDL_ttf gives the descent as a negative number below the baseline; FontMetrics wants it
      // positive, so -4 becomes 4.
      m.descent = static_cast<float>(-TTF_FontDescent(f));
      m.lineSkip = static_cast<float>(TTF_FontLineSkip(f));
      m.height = static_cast<float>(TTF_FontHeight(f));
    }
    return m;
  }

  bool Render(const std::string& utf8, int px, bool bold, bool italic, TextBitmap& out) override {
    TTF_Font* primary = Font(0, px, bold, italic, {});
    if (!primary) return false;
    const std::vector<FaceRun> runs = Runs(utf8, bold);
    if (runs.size() == 1 && runs[0].face == 0 && !runs[0].script.tag) {
      // The primary face alone: its own box, as it always was.
      Rgba r = FromSurface(TTF_RenderUTF8_Blended(primary, utf8.c_str(), SDL_Color{255, 255, 255, 255}));
      if (r.w <= 0) return false;
      out.width = r.w;
      out.height = r.h;
      out.rgba = std::move(r.px);
      return true;
    }
    out.width = static_cast<int>(std::ceil(Measure(utf8, px, bold, italic)));
    out.height = TTF_FontHeight(primary);
    if (out.width <= 0 || out.height <= 0) return false;
    out.rgba.assign(static_cast<size_t>(out.width) * out.height * 4, 0);
    const int baseline = TTF_FontAscent(primary);
    float x = 0;
    for (const FaceRun& run : runs) {
      const float w = RunWidth(run, utf8, px, bold, italic);
      TTF_Font* f = Font(run.face, px, bold, italic, run.script);
      const std::string text(utf8.substr(run.begin, run.end - run.begin));
      Rgba r = f ? FromSurface(TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255})) : Rgba{};
      if (r.w > 0 && r.h > 0) {
        const int ox = static_cast<int>(std::lround(x));
        // Colour runs are scaled to the rounded width that RunWidth reported and to the full line
        // height, so they need no baseline alignment.
        if (faces_[static_cast<size_t>(run.face)]->colour) {
          // The strike's box, ascent to descent, fills the line's.
          Blend(out, Scaled(r, std::max(1, static_cast<int>(std::lround(w))), out.height), ox, 0);
        } else {
          // Puts the run's baseline on the primary's. With ascents of 20 for the primary and 24
          // for the fallback, oy is -4 and Blend drops the top four rows.
          Blend(out, r, ox, baseline - TTF_FontAscent(f));
        }
      }
      // Advances even when nothing was drawn, so later runs stay where Measure puts them.
      x += w;
    }
    return true;
  }

  std::vector<TextSpan> Spans(std::string_view utf8) override {
    std::vector<TextSpan> spans;
    for (const FaceRun& r : Runs(utf8, false)) {  // the same emoji in bold text
      const bool colour = faces_[static_cast<size_t>(r.face)]->colour;
      // Neighbouring runs from different faces merge when both are tintable or both coloured, so a
      // change of script alone doesn't start a new span.
      if (!spans.empty() && spans.back().colour == colour) spans.back().end = r.end;
      else spans.push_back(TextSpan{r.begin, r.end, colour});
    }
    return spans;
  }

 private:
  std::vector<FaceRun> Runs(std::string_view utf8, bool bold) {
    if (utf8.empty()) return {};
    // Pure ASCII goes to the primary whole, without coverage tests or any fontconfig lookup.
    if (IsAscii(utf8)) return {FaceRun{0, utf8.size(), 0, {}}};
    // Choosing a face may open a fallback and append to faces_, so the runs carry indexes rather
    // than pointers or references.
    return SplitRuns(
        utf8, [this, bold](char32_t c, bool emoji) { return FaceFor(c, emoji, bold); },
        // A colour face has digits and signs for keycaps; plain ones beside an emoji are text.
        [this](int face, char32_t c) { return !faces_[static_cast<size_t>(face)]->colour && Provides(face, c); });
  }

  bool Provides(int face, char32_t c) const {
    return TTF_GlyphIsProvided32(faces_[static_cast<size_t>(face)]->probe, static_cast<Uint32>(c)) != 0;
  }

  int FaceFor(char32_t c, bool emoji, bool bold) {
    // Weight is ignored for emoji, so bold and regular text share one table and get the same emoji
    // face.
    auto& known = faceOf_[emoji ? 1 : 0][bold && !emoji ? 1 : 0];
    if (auto it = known.find(c); it != known.end()) return it->second;
    // The answer is kept even when it is 0 for a character no font has, so the costly search runs
    // once per table.
    return known[c] = FindFace(c, emoji, bold);
  }

  int FindFace(char32_t c, bool emoji, bool bold) {
    // Emoji pass over the primary even if it has a glyph, to give a colour face the first chance;
    // the plain retry below can still come back to it.
    if (!emoji && Provides(0, c)) return 0;
    // Fallbacks already open are tried before fontconfig is asked. Plain text needs a matching
    // weight, so bold text doesn't settle for a regular fallback before a bold file has been
    // looked for.
    for (size_t k = 1; k < faces_.size(); ++k)
      if (faces_[k]->colour == emoji && (emoji || faces_[k]->bold == bold) && Provides(static_cast<int>(k), c))
        return static_cast<int>(k);
    // Made at the first character that open faces can't supply, so text the primary covers never
    // loads the fontconfig configuration.
    if (!finder_) {
      finder_ = std::make_unique<FontFinder>();
      if (!finder_->ok()) Debug::LogWarning("text: fontconfig cannot start; no fallback fonts for other scripts or emoji");
    }
    if (emoji && !emojiChecked_) {
      emojiChecked_ = true;
      const auto e = finder_->Find(U'\U0001F600', true, false);
      if (!e || !e->colour)
        Debug::LogWarning("text: no colour emoji font installed (Debian: fonts-noto-color-emoji); emoji show as plain "
                          "glyphs where a font has them, else as boxes");
    }
    if (const auto file = finder_->Find(c, emoji, bold)) {
      const int k = FaceOf(*file);
      // Rules out -1 (cannot be opened) and 0 (the primary, dealt with separately). Coverage is
      // tested again on the opened face, because that is what will draw the character.
      if (k > 0 && Provides(k, c)) return k;
    }
    // Looks again as ordinary text. With emoji false this branch can't be taken again, so the
    // recursion is one level deep.
    if (emoji) return FaceFor(c, false, bold);
    if (Provides(0, c)) return 0;
    // The size test comes first so the set stops growing at the limit. The set also keeps a
    // character missing from both the regular and the bold table from being logged twice.
    if (missing_.size() < kMissingLogLimit && missing_.insert(c).second) {
      Debug::LogWarning("text: no installed font has " + CodeName(c) + "; it shows as a box");
      if (missing_.size() == kMissingLogLimit) Debug::LogWarning("text: further characters without a font are not logged");
    }
    return 0;
  }

  // The face of a file, opened the first time it is named; -1 when it cannot be opened.
  int FaceOf(const FontFile& file) {
    for (size_t k = 0; k < faces_.size(); ++k)
      if (faces_[k]->path == file.path && faces_[k]->index == file.index) return static_cast<int>(k);
    // Failed files are remembered, so each is tried and logged once however many characters lead
    // to it.
    for (const FontFile& bad : unusable_)
      if (bad.path == file.path && bad.index == file.index) return -1;
    auto face = std::make_unique<Face>();
    face->path = file.path;
    face->index = file.index;
    face->colour = file.colour;
    face->bold = file.bold;
    // Opened by path: FreeType reads what it needs (the emoji face is 10 MB).
    face->probe = face->Open(16);
    if (!face->probe) {
      Debug::LogWarning("text: fallback font " + file.path + " cannot be opened (" + TTF_GetError() + ")");
      unusable_.push_back(file);
      return -1;
    }
    Debug::Log("text: fallback font " + file.path + (file.colour ? " (colour)" : file.bold ? " (bold)" : ""));
    faces_.push_back(std::move(face));
    return static_cast<int>(faces_.size()) - 1;
  }

  TTF_Font* Font(int face, int px, bool bold, bool italic, const Script& script) {
    if (face < 0 || face >= static_cast<int>(faces_.size())) return nullptr;
    Face& f = *faces_[static_cast<size_t>(face)];
    if (f.colour) return f.probe;  // one bitmap strike whatever the size
    // Every call sizes the font it uses before using it, so a font sized for one call
    // is never read at another's size.
    const std::string key = std::to_string((bold ? 1 : 0) + (italic ? 2 : 0)) + (script.tag ? script.tag : "");
    auto [it, added] = f.styles.try_emplace(key);
    Face::Sized& sized = it->second;
    if (!added) {
      if (sized.font && sized.px != px) {
        if (TTF_SetFontSize(sized.font, px) != 0) return nullptr;
        sized.px = px;
      }
      return sized.font;
    }
    TTF_Font* font = f.Open(px);
    if (font) {
      TTF_SetFontStyle(font, (bold && !f.bold ? TTF_STYLE_BOLD : 0) | (italic ? TTF_STYLE_ITALIC : 0));
      TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
      if (script.tag) {
        TTF_SetFontScriptName(font, script.tag);
        TTF_SetFontDirection(font, script.rtl ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
      }
    }
    sized = {font, px};
    return font;
  }

  // Strike pixels to frame-buffer pixels: the strike's height becomes the line's.
  float ColourScale(int face, int px, bool bold, bool italic) {
    TTF_Font* primary = Font(0, px, bold, italic, {});
    const int strike = TTF_FontHeight(faces_[static_cast<size_t>(face)]->probe);
    // A 24 pixel line over a 128 pixel strike gives 0.1875, so a glyph 136 wide measures 25.5 and
    // RunWidth rounds it to 26.
    return primary && strike > 0 ? static_cast<float>(TTF_FontHeight(primary)) / static_cast<float>(strike) : 0.0f;
  }

  float RunWidth(const FaceRun& run, std::string_view utf8, int px, bool bold, bool italic) {
    TTF_Font* f = Font(run.face, px, bold, italic, run.script);
    if (!f || run.end <= run.begin) return 0.0f;
    const std::string text(utf8.substr(run.begin, run.end - run.begin));
    int w = 0, h = 0;
    // A run that can't be measured counts as zero width, the same as one without a font, and the
    // rest of the line closes up.
    if (TTF_SizeUTF8(f, text.c_str(), &w, &h) != 0) return 0.0f;
    if (faces_[static_cast<size_t>(run.face)]->colour)
      return std::max(1.0f, std::round(static_cast<float>(w) * ColourScale(run.face, px, bold, italic)));
    return static_cast<float>(w);
  }

  std::string path_;
  bool initedTtf_ = false;
  std::vector<std::unique_ptr<Face>> faces_;  // the primary first, then fallbacks as found
  std::vector<FontFile> unusable_;
  std::unique_ptr<FontFinder> finder_;
  std::unordered_map<char32_t, int> faceOf_[2][2];  // [emoji][bold]
  bool emojiChecked_ = false;
  std::unordered_set<char32_t> missing_;  // logged once each
};

}  // namespace

std::unique_ptr<TextRaster> CreateTextRaster() {
  auto r = std::make_unique<TtfRaster>();
  // On failure r is destroyed here, which also quits SDL_ttf if Open had started it.
  if (!r->Open()) return nullptr;
  return r;
}

}  // namespace qh::gl
