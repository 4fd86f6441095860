// Text shapes in the browser: the page's own fonts through a 2D canvas, so Chinese, other
// scripts and emoji draw with whatever the phone has, and no font file is downloaded.
// Emoji are spans of their own, so that the text's tint leaves their colours alone.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/gl/text_raster.h"

namespace qh::gl {
namespace {

// clang-format off
EM_JS(int, qh_text_open, (), {
  let canvas;
  if (typeof OffscreenCanvas !== "undefined") canvas = new OffscreenCanvas(1, 1);
  else if (typeof document !== "undefined") canvas = document.createElement("canvas");
  const ctx = canvas && canvas.getContext("2d", { willReadFrequently: true });
  if (!ctx) return 0;
  Module.qhText = {
    canvas: canvas,
    ctx: ctx,
    // The desktop's own face first where a machine has it (the same layout as the
    // window), then the phones' Chinese interface faces, which carry Latin too.
    family: '"WenQuanYi Micro Hei", "PingFang SC", "Hiragino Sans GB", "Microsoft YaHei", "Noto Sans CJK SC", ' +
            '"Noto Sans SC", system-ui, -apple-system, Roboto, "Segoe UI", sans-serif',
    font(px, bold, italic) { return (italic ? "italic " : "") + (bold ? "bold " : "") + px + "px " + this.family; },
  };
  return 1;
});

EM_JS(double, qh_text_measure, (const char* text, int px, int bold, int italic), {
  const t = Module.qhText;
  t.ctx.font = t.font(px, bold, italic);
  return t.ctx.measureText(UTF8ToString(text)).width;
});

// Ascent, descent and line skip of the face at this size, into out[0..2].
EM_JS(void, qh_text_metrics, (int px, int bold, int italic, float* out), {
  const t = Module.qhText;
  t.ctx.font = t.font(px, bold, italic);
  const m = t.ctx.measureText("Hg" + String.fromCharCode(0x6C49));
  let ascent = m.fontBoundingBoxAscent, descent = m.fontBoundingBoxDescent;
  if (!(ascent > 0)) ascent = Math.max(m.actualBoundingBoxAscent || 0, px * 0.8);
  if (!(descent >= 0)) descent = Math.max(m.actualBoundingBoxDescent || 0, px * 0.2);
  HEAPF32[out >> 2] = ascent;
  HEAPF32[(out >> 2) + 1] = descent;
  HEAPF32[(out >> 2) + 2] = Math.ceil(ascent + descent);
});

// White text on transparent, rows top first, in a malloc'd block the caller frees.
EM_JS(unsigned char*, qh_text_render, (const char* text, int px, int bold, int italic, int width, int height, float ascent), {
  const t = Module.qhText;
  if (t.canvas.width < width) t.canvas.width = width;
  if (t.canvas.height < height) t.canvas.height = height;
  const ctx = t.ctx;
  ctx.clearRect(0, 0, width, height);
  ctx.font = t.font(px, bold, italic);
  ctx.textBaseline = "alphabetic";
  ctx.fillStyle = "#ffffff";
  ctx.fillText(UTF8ToString(text), 0, ascent);
  const pixels = ctx.getImageData(0, 0, width, height).data;
  const out = _malloc(pixels.length);
  if (!out) return 0;
  HEAPU8.set(pixels, out);
  return out;
});
// Emoji spans of a text as (begin, end) UTF-8 byte pairs into out; returns how many. A
// grapheme is an emoji when it is shown as a picture by default or asks to be (selector,
// keycap, flag): the canvas draws those in their own colours whatever the fill.
EM_JS(int, qh_text_emoji_spans, (const char* text, int* out, int max), {
  if (typeof Intl === "undefined" || !Intl.Segmenter) return 0;
  const t = Module.qhText;
  if (!t.graphemes) {
    t.graphemes = new Intl.Segmenter(undefined, { granularity: "grapheme" });
    // Built without a backslash in this file: EM_JS text goes through a C string.
    const shown = new RegExp(String.fromCharCode(92) + "p{Emoji_Presentation}", "u");
    t.emoji = {
      test(g) {
        for (const ch of g) {
          const c = ch.codePointAt(0);
          if (c === 0xFE0F || c === 0x20E3 || (c >= 0x1F1E6 && c <= 0x1F1FF)) return true;
        }
        return shown.test(g);
      },
    };
  }
  let at = 0, n = 0;
  for (const g of t.graphemes.segment(UTF8ToString(text))) {
    const len = lengthBytesUTF8(g.segment);
    if (t.emoji.test(g.segment) && n < max) {
      if (n > 0 && HEAP32[(out >> 2) + 2 * n - 1] === at) HEAP32[(out >> 2) + 2 * n - 1] = at + len;
      else {
        HEAP32[(out >> 2) + 2 * n] = at;
        HEAP32[(out >> 2) + 2 * n + 1] = at + len;
        ++n;
      }
    }
    at += len;
  }
  return n;
});
// clang-format on

class CanvasRaster final : public TextRaster {
 public:
  const std::string& source() const override { return source_; }

  float Measure(std::string_view utf8, int px, bool bold, bool italic) override {
    if (utf8.empty()) return 0.0f;
    const std::string s(utf8);
    return static_cast<float>(qh_text_measure(s.c_str(), px, bold, italic));
  }

  FontMetrics Metrics(int px, bool bold, bool italic) override {
    float m[3] = {0, 0, 0};
    qh_text_metrics(px, bold, italic, m);
    FontMetrics out;
    out.ascent = m[0];
    out.descent = m[1];
    out.lineSkip = m[2];
    out.height = m[0] + m[1];
    return out;
  }

  std::vector<TextSpan> Spans(std::string_view utf8) override {
    const std::string s(utf8);
    std::vector<int> pairs(2 * std::max<size_t>(1, s.size()));
    const int n = qh_text_emoji_spans(s.c_str(), pairs.data(), static_cast<int>(pairs.size() / 2));
    std::vector<TextSpan> spans;
    size_t at = 0;
    for (int i = 0; i < n; ++i) {
      const auto b = static_cast<size_t>(pairs[2 * i]), e = static_cast<size_t>(pairs[2 * i + 1]);
      if (b > at) spans.push_back(TextSpan{at, b, false});
      spans.push_back(TextSpan{b, e, true});
      at = e;
    }
    if (at < s.size() || spans.empty()) spans.push_back(TextSpan{at, s.size(), false});
    return spans;
  }

  bool Render(const std::string& utf8, int px, bool bold, bool italic, TextBitmap& out) override {
    const FontMetrics m = Metrics(px, bold, italic);
    const int width = static_cast<int>(std::ceil(Measure(utf8, px, bold, italic)));
    const int height = static_cast<int>(std::ceil(m.ascent + m.descent));
    if (width <= 0 || height <= 0) return false;
    unsigned char* pixels = qh_text_render(utf8.c_str(), px, bold, italic, width, height, m.ascent);
    if (!pixels) return false;
    out.width = width;
    out.height = height;
    out.rgba.assign(pixels, pixels + static_cast<size_t>(width) * height * 4);
    std::free(pixels);
    return true;
  }

 private:
  std::string source_ = "the browser's fonts";
};

}  // namespace

std::unique_ptr<TextRaster> CreateTextRaster() {
  if (!qh_text_open()) {
    Debug::LogError("text: this browser gives no 2D canvas to draw text with; no text will be drawn");
    return nullptr;
  }
  return std::make_unique<CanvasRaster>();
}

}  // namespace qh::gl
