// Text shapes on the desktop: SDL2_ttf with WenQuanYi Micro Hei (Latin and Chinese in one
// face; the path can be set with QUICKHANDS_FONT).
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/render/gl/text_raster.h"

namespace qh::gl {
namespace {

constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

class TtfRaster final : public TextRaster {
 public:
  ~TtfRaster() override {
    for (auto& [k, f] : fonts_)
      if (f) TTF_CloseFont(f);
    fonts_.clear();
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
    std::ifstream in(path_, std::ios::binary);
    if (in) fontData_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (fontData_.empty()) {
      Debug::LogError("text: cannot read font " + path_ + " (set QUICKHANDS_FONT); no text will be drawn");
      return false;
    }
    if (!Font(16, false, false)) {
      Debug::LogError("text: " + path_ + " is not a font SDL_ttf can open (" + TTF_GetError() +
                      "); no text will be drawn");
      return false;
    }
    return true;
  }

  const std::string& source() const override { return path_; }

  float Measure(std::string_view utf8, int px, bool bold, bool italic) override {
    TTF_Font* f = Font(px, bold, italic);
    if (!f || utf8.empty()) return 0.0f;
    int w = 0, h = 0;
    const std::string s(utf8);
    if (TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return 0.0f;
    return static_cast<float>(w);
  }

  FontMetrics Metrics(int px, bool bold, bool italic) override {
    FontMetrics m;
    if (TTF_Font* f = Font(px, bold, italic)) {
      m.ascent = static_cast<float>(TTF_FontAscent(f));
      m.descent = static_cast<float>(-TTF_FontDescent(f));
      m.lineSkip = static_cast<float>(TTF_FontLineSkip(f));
      m.height = static_cast<float>(TTF_FontHeight(f));
    }
    return m;
  }

  bool Render(const std::string& utf8, int px, bool bold, bool italic, TextBitmap& out) override {
    TTF_Font* f = Font(px, bold, italic);
    if (!f) return false;
    SDL_Surface* s = TTF_RenderUTF8_Blended(f, utf8.c_str(), SDL_Color{255, 255, 255, 255});
    if (!s) return false;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(s);
    if (!rgba) return false;
    out.width = rgba->w;
    out.height = rgba->h;
    out.rgba.resize(static_cast<size_t>(out.width) * out.height * 4);
    for (int y = 0; y < out.height; ++y)
      std::memcpy(&out.rgba[static_cast<size_t>(y) * out.width * 4], static_cast<const char*>(rgba->pixels) + y * rgba->pitch,
                  static_cast<size_t>(out.width) * 4);
    SDL_FreeSurface(rgba);
    return true;
  }

 private:
  TTF_Font* Font(int px, bool bold, bool italic) {
    if (fontData_.empty()) return nullptr;
    const int key = px * 4 + (bold ? 1 : 0) + (italic ? 2 : 0);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    // The file is read once; every size opens from the same memory.
    SDL_RWops* rw = SDL_RWFromConstMem(fontData_.data(), static_cast<int>(fontData_.size()));
    TTF_Font* f = rw ? TTF_OpenFontIndexRW(rw, 1, px, 0) : nullptr;
    if (f) {
      TTF_SetFontStyle(f, (bold ? TTF_STYLE_BOLD : 0) | (italic ? TTF_STYLE_ITALIC : 0));
      TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    }
    fonts_[key] = f;
    return f;
  }

  std::string path_;
  std::vector<unsigned char> fontData_;
  bool initedTtf_ = false;
  std::unordered_map<int, TTF_Font*> fonts_;
};

}  // namespace

std::unique_ptr<TextRaster> CreateTextRaster() {
  auto r = std::make_unique<TtfRaster>();
  if (!r->Open()) return nullptr;
  return r;
}

}  // namespace qh::gl
