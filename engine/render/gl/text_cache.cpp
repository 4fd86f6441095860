/*
 * Turns styled text runs into positioned, textured pieces, caching on two levels: whole layouts,
 * and the GL textures they draw from. On a miss, Layout cuts the runs into atoms, measures them,
 * fills lines, then asks Render for the texture of each visible piece. Pieces hold bare GL names
 * that the texture map owns, so EndFrame must expire layouts before textures. Both caches stamp
 * entries with a shared frame counter, which only EndFrame advances. Render, EndFrame and the
 * destructor make GL calls and need the context current.
 */
#include "engine/render/gl/text_cache.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/render/gl/utf8_step.h"

namespace qh::gl {
namespace {

constexpr std::uint64_t kKeepFrames = 600;  // ten seconds unused at 60 frames a second

// Layout tests closing punctuation before this, because the fullwidth comma U+FF0C and its like
// fall inside these ranges too.
bool IsCjk(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

// Punctuation that must not begin a line: it stays with the character before it.
bool IsClosingPunct(char32_t c) {
  switch (c) {
    case U'，': case U'。': case U'、': case U'！': case U'？': case U'：': case U'；':
    case U'）': case U'」': case U'』': case U'》': case U'】': case U'…': case U'·':
    case U'!': case U'?': case U'.': case U',': case U':': case U';': case U')':
      return true;
    default:
      return false;
  }
}

// A piece of a run that wraps as a whole: a word with its trailing spaces, or one CJK
// character (with any closing punctuation after it).
struct Atom {
  int run = 0;
  std::string text;
  std::string trimmed;  // without trailing spaces
  // width decides where the next atom starts; trimmedWidth decides whether this one fits, so
  // spaces may hang past the edge.
  float width = 0, trimmedWidth = 0;
  bool newlineAfter = false;
  bool glueToNext = false;  // no break allowed before the next atom
};

// The glyphs on top; below them, after a clear row, their outline reaching `outline` past
// them each way: coverage at the four diagonal offsets, laid over each other as four
// draws of one colour would lay them.
std::vector<std::uint8_t> WithOutline(const TextBitmap& b, glm::ivec2 outline, int* texW, int* texH) {
  // Glyphs of 10x6 with an outline of (2, 1) give an outline block of 14x8 and a texture of 14x15:
  // 6 glyph rows, 1 clear row, 8 outline rows.
  const int w = b.width, h = b.height, ow = w + 2 * outline.x, oh = h + 2 * outline.y;
  *texW = ow;
  *texH = h + 1 + oh;
  std::vector<std::uint8_t> all(static_cast<size_t>(*texW) * *texH * 4, 0);
  // The glyph rows fill the left of the wider texture rows; the 2 * outline.x columns to their
  // right stay transparent.
  for (int y = 0; y < h; ++y)
    std::copy_n(&b.rgba[static_cast<size_t>(y) * w * 4], static_cast<size_t>(w) * 4, &all[static_cast<size_t>(y) * ow * 4]);
  for (int y = 0; y < oh; ++y)
    for (int x = 0; x < ow; ++x) {
      // The share of the texel still uncovered. Two overlapping copies of alpha 128 leave about
      // 0.498 * 0.498 = 0.248, which is stored as alpha 192.
      float clear = 1.0f;
      for (int k = 0; k < 4; ++k) {
        // Bit 0 of k shifts the copy right and bit 1 shifts it down, by twice the outline, since
        // the block itself starts one outline up and left of the glyphs.
        const int sx = k & 1 ? x - 2 * outline.x : x, sy = k & 2 ? y - 2 * outline.y : y;
        if (sx >= 0 && sy >= 0 && sx < w && sy < h) clear *= 1.0f - b.rgba[(static_cast<size_t>(sy) * w + sx) * 4 + 3] / 255.0f;
      }
      std::uint8_t* o = &all[(static_cast<size_t>(h + 1 + y) * ow + x) * 4];
      // White even at alpha 0, so that filtering between outline texels changes only the alpha and
      // no dark rim appears.
      o[0] = o[1] = o[2] = 255;
      o[3] = static_cast<std::uint8_t>(std::lround((1.0f - clear) * 255.0f));
    }
  return all;
}

// Whatever changes a layout must be in its key. The text's length goes before the text, so digits
// or colons in it cannot pass for the next run's header: bold "Hi" at size 14 gives "14b:2:Hi".
// Widths are rounded to whole pixels, so 200.2 and 200.4 share a layout.
std::string LayoutKey(const std::vector<TextRun>& runs, float maxWidth, float lineSpacing, float scale) {
  std::string key;
  for (const TextRun& r : runs) {
    key += std::to_string(r.size) + (r.bold ? "b" : "") + (r.italic ? "i" : "") + ":" + std::to_string(r.text.size()) + ":";
    key += r.text;
  }
  key += "|" + std::to_string(std::lround(maxWidth)) + "|" + std::to_string(std::lround(lineSpacing * 1000)) + "|" +
         std::to_string(std::lround(scale * 1000));
  return key;
}

}  // namespace

// Size 14 at scale 1.5 gives 21. The lower bound keeps a tiny scale from asking the font engine
// for size 0.
int TextCache::PixelSize(int referenceSize, float scale) {
  return std::clamp(static_cast<int>(std::lround(referenceSize * scale)), 1, 512);
}

TextCache::TextCache() : raster_(CreateTextRaster()) {}

TextCache::~TextCache() {
  for (auto& [k, t] : textures_) glDeleteTextures(1, &t.id);
}

FontMetrics TextCache::Metrics(int px, bool bold, bool italic) {
  if (!raster_) return {};
  // The style takes the two low bits, so sizes never collide: 20 px bold italic is 83. These
  // entries stay for the cache's life.
  const int key = px * 4 + (bold ? 1 : 0) + (italic ? 2 : 0);
  auto it = metrics_.find(key);
  if (it == metrics_.end()) it = metrics_.emplace(key, raster_->Metrics(px, bold, italic)).first;
  return it->second;
}

float TextCache::Measure(std::string_view utf8, int px, bool bold, bool italic) {
  if (!raster_ || utf8.empty()) return 0.0f;
  return raster_->Measure(utf8, px, bold, italic);
}

float TextCache::FontHeight(int px, bool bold, bool italic) { return Metrics(px, bold, italic).height; }

// The returned pointer stays good while other entries are added, as unordered_map does not move
// its elements; it ends when EndFrame erases the entry.
const TextCache::Texture* TextCache::Render(const std::string& text, int px, bool bold, bool italic, glm::ivec2 outline) {
  std::string key = std::to_string(px * 4 + (bold ? 1 : 0) + (italic ? 2 : 0)) + ":" + text;
  // A plain key has a colon after its first number and an outlined one a comma, so the two kinds
  // cannot meet: "80:Hi" against "2,1|80:Hi".
  if (outline != glm::ivec2(0)) key = std::to_string(outline.x) + "," + std::to_string(outline.y) + "|" + key;
  auto it = textures_.find(key);
  if (it != textures_.end()) {
    it->second.lastUsed = frame_;
    return &it->second;
  }
  TextBitmap bitmap;
  // A failure is not stored, and Layout leaves the piece out.
  if (!raster_ || !raster_->Render(text, px, bold, italic, bitmap) || bitmap.width <= 0 || bitmap.height <= 0)
    return nullptr;
  Texture t;
  // The size of the glyphs' part, which pieces are drawn at, not of the texture with its outline.
  t.width = bitmap.width;
  t.height = bitmap.height;
  t.lastUsed = frame_;
  int texW = t.width, texH = t.height;
  std::vector<std::uint8_t> outlined;
  if (outline != glm::ivec2(0)) {
    outlined = WithOutline(bitmap, outline, &texW, &texH);
    const float w = static_cast<float>(texW), h = static_cast<float>(texH);
    // For the 14x15 texture above, the glyphs end at (10/14, 6/15) and the outline starts at row
    // 7/15. The clear row between keeps linear filtering from mixing the two.
    t.uv = {0.0f, 0.0f, t.width / w, t.height / h};
    t.outlineUv = {0.0f, (t.height + 1) / h, 1.0f, 1.0f};
  }
  glGenTextures(1, &t.id);
  glBindTexture(GL_TEXTURE_2D, t.id);
  // Set each time because UploadImage leaves it at 1; rows of four-byte texels meet either value.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texW, texH, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               outlined.empty() ? bitmap.rgba.data() : outlined.data());
  // Only level 0 exists, and GL's default minifying filter wants mipmaps: without this the texture
  // would be incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return &(textures_[key] = t);
}

// The cache owns the result. A caller that keeps the pointer without asking again may find it
// freed by EndFrame, so ask for it in each frame that draws it.
const TextLayout* TextCache::Layout(const std::vector<TextRun>& runs, float maxWidth, float lineSpacing, float scale,
                                    glm::ivec2 outline) {
  if (!ok()) return nullptr;
  // Clamped before the key is built, so a negative outline shares the entry of none.
  outline = glm::max(outline, glm::ivec2(0));
  const std::string key = LayoutKey(runs, maxWidth, lineSpacing, scale) + "|" + std::to_string(outline.x) + "," +
                          std::to_string(outline.y);
  if (auto it = layouts_.find(key); it != layouts_.end()) {
    // Only the layout's stamp is renewed here, not those of its textures; EndFrame makes up for
    // that.
    it->second->lastUsed = frame_;
    return it->second.get();
  }

  // Break the runs into atoms.
  std::vector<Atom> atoms;
  for (size_t ri = 0; ri < runs.size(); ++ri) {
    const TextRun& r = runs[ri];
    const std::string_view s = r.text;
    Atom cur;
    cur.run = static_cast<int>(ri);
    bool inSpaces = false;
    auto flush = [&](bool glue) {
      // A newline with no text before it still makes an atom, so "a\n\nb" becomes three atoms and
      // keeps its blank line.
      if (!cur.text.empty() || cur.newlineAfter) {
        cur.glueToNext = glue;
        atoms.push_back(cur);
      }
      cur = Atom{};
      cur.run = static_cast<int>(ri);
      inSpaces = false;
    };
    for (size_t i = 0; i < s.size();) {
      char32_t c = 0;
      const size_t next = NextChar(s, i, c);
      const std::string_view ch = s.substr(i, next - i);
      i = next;
      if (c == U'\n') {
        cur.newlineAfter = true;
        flush(false);
        continue;
      }
      // Dropped, so "\r\n" acts as one newline.
      if (c == U'\r') continue;
      if (c == U' ' || c == U'\t') {
        cur.text += ' ';
        inSpaces = true;
        continue;
      }
      // The first character after spaces starts a new atom, even closing punctuation: this test
      // has to come before the next one.
      if (inSpaces) flush(false);
      if (IsClosingPunct(c)) {
        cur.text += ch;
        continue;
      }
      if (IsCjk(c)) {
        // Ends the Latin word or CJK character before it, so "ab你好，" becomes "ab", "你" and "好，".
        if (!cur.text.empty()) flush(false);
        cur.text += ch;
        continue;
      }
      // A Latin letter right after a CJK character may break before it.
      if (!cur.text.empty()) {
        // UTF-8 is decoded forwards here, so the atom's last character is found by stepping
        // through it from the start.
        char32_t last = 0;
        for (size_t j = 0; j < cur.text.size();) j = NextChar(cur.text, j, last);
        if (IsCjk(last)) flush(false);
      }
      cur.text += ch;
    }
    // A word that carries on into the next run ("<b>Quick</b>Hands") wraps as one.
    const bool endsInWord = !cur.text.empty() && !inSpaces;
    flush(endsInWord);
  }
  for (Atom& a : atoms) {
    const TextRun& r = runs[static_cast<size_t>(a.run)];
    const int px = PixelSize(r.size, scale);
    // For an atom of spaces only, npos + 1 wraps to 0 and the result is empty.
    a.trimmed = a.text.substr(0, a.text.find_last_not_of(' ') + 1);
    if (a.text.find_first_not_of(' ') == std::string::npos) a.trimmed.clear();
    a.width = Measure(a.text, px, r.bold, r.italic);
    a.trimmedWidth = a.trimmed.size() == a.text.size() ? a.width : Measure(a.trimmed, px, r.bold, r.italic);
  }
  // A word wider than the line (a long number, Base64) breaks between its characters
  // rather than running past the edge; its trailing spaces and flags go to its last piece.
  if (maxWidth > 0) {
    std::vector<Atom> split;
    split.reserve(atoms.size());
    for (Atom& a : atoms) {
      // The same half pixel of slack as in the line filling below, so that rounding does not split
      // a word that just fits.
      if (a.trimmedWidth <= maxWidth + 0.5f) {
        split.push_back(std::move(a));
        continue;
      }
      const TextRun& r = runs[static_cast<size_t>(a.run)];
      const int px = PixelSize(r.size, scale);
      for (size_t i = 0; i < a.trimmed.size();) {
        const size_t next = NextCluster(a.trimmed, i);  // an emoji sequence stays whole
        Atom piece;
        piece.run = a.run;
        piece.text = piece.trimmed = a.trimmed.substr(i, next - i);
        piece.width = piece.trimmedWidth = Measure(piece.text, px, r.bold, r.italic);
        // Pieces are not glued, so a line can end after any of them: 25 characters of 10 px at a
        // width of 100 fill lines of 10, 10 and 5.
        split.push_back(std::move(piece));
        i = next;
      }
      // There is at least one piece: an empty trimmed text measures 0 and would have taken the
      // branch above.
      Atom& last = split.back();
      last.text += a.text.substr(a.trimmed.size());
      if (last.text.size() != last.trimmed.size()) last.width = Measure(last.text, px, r.bold, r.italic);
      last.newlineAfter = a.newlineAfter;
      last.glueToNext = a.glueToNext;
    }
    atoms = std::move(split);
  }

  // Fill lines greedily, unit by unit (glued atoms stay together).
  std::vector<std::vector<int>> lines(1);
  float lineW = 0;
  for (size_t i = 0; i < atoms.size();) {
    size_t end = i;
    float unitW = 0;
    while (true) {
      unitW += atoms[end].width;
      // The last atom of the last run may be marked as glued with nothing after it, hence the
      // bounds test.
      if (!atoms[end].glueToNext || atoms[end].newlineAfter || end + 1 >= atoms.size()) break;
      ++end;
    }
    // Only the unit's last atom can hang its spaces. Glued atoms of 30 and 24 (20 trimmed) count
    // as 50, so they fit after 50 on a line of 100, though they advance by 54.
    const float unitTrimmed = unitW - atoms[end].width + atoms[end].trimmedWidth;
    // A unit too wide for any line goes on an empty one as it is; without the emptiness test it
    // would leave a blank line above itself.
    if (maxWidth > 0 && !lines.back().empty() && lineW + unitTrimmed > maxWidth + 0.5f) {
      lines.emplace_back();
      lineW = 0;
    }
    for (size_t k = i; k <= end; ++k) lines.back().push_back(static_cast<int>(k));
    lineW += unitW;
    if (atoms[end].newlineAfter) {
      // Opened even after the last atom, so text ending in a newline keeps an empty last line.
      lines.emplace_back();
      lineW = 0;
    }
    i = end + 1;
  }
  if (lines.size() > 1 && lines.back().empty() && !atoms.empty() && !atoms.back().newlineAfter) lines.pop_back();

  auto layout = std::make_unique<TextLayout>();
  layout->lastUsed = frame_;
  layout->outline = outline;
  float top = 0;
  // Sizes lines that have no atoms, including the single line that an empty list of runs yields.
  const int basePx = PixelSize(runs.empty() ? 14 : runs.front().size, scale);
  for (size_t li = 0; li < lines.size(); ++li) {
    const auto& line = lines[li];
    // The tallest run on the line sets its height and baseline.
    float ascent = 0, descent = 0, skip = 0;
    for (int ai : line) {
      const TextRun& r = runs[static_cast<size_t>(atoms[static_cast<size_t>(ai)].run)];
      const FontMetrics m = Metrics(PixelSize(r.size, scale), r.bold, r.italic);
      ascent = std::max(ascent, m.ascent);
      descent = std::max(descent, m.descent);
      skip = std::max(skip, m.lineSkip);
    }
    if (line.empty()) {
      const FontMetrics m = Metrics(basePx, false, false);
      ascent = m.ascent;
      descent = m.descent;
      skip = m.lineSkip;
    }
    // Spacing is added below the text, as the baseline depends on the ascent alone: ascent 20,
    // descent 5 and skip 27 at spacing 1.2 give 32.4.
    const float height = std::max(ascent + descent, skip) * lineSpacing;
    const float baseline = top + ascent;
    // Merge neighbouring atoms of one run into a piece; spaces at the line's end go.
    float x = 0, width = 0;
    for (size_t k = 0; k < line.size();) {
      const int run = atoms[static_cast<size_t>(line[k])].run;
      std::string text;
      size_t e = k;
      while (e < line.size() && atoms[static_cast<size_t>(line[e])].run == run) {
        text += atoms[static_cast<size_t>(line[e])].text;
        ++e;
      }
      const bool last = e == line.size();
      // Spaces inside the line stay, because the next run starts after them: "Hi " then "there "
      // shows the second as "there".
      std::string shown = last ? text.substr(0, text.find_last_not_of(' ') + 1) : text;
      if (text.find_first_not_of(' ') == std::string::npos) shown = last ? std::string() : text;
      const TextRun& r = runs[static_cast<size_t>(run)];
      const int px = PixelSize(r.size, scale);
      const float w = Measure(text, px, r.bold, r.italic);
      const float shownW = shown.size() == text.size() ? w : Measure(shown, px, r.bold, r.italic);
      // A blank piece gets no texture but still moves x on by its width.
      if (!shown.empty() && shown.find_first_not_of(' ') != std::string::npos) {
        // Emoji are pieces of their own, so that the run's tint leaves their colours alone.
        for (const TextSpan& span : raster_->Spans(shown)) {
          const std::string part = shown.substr(span.begin, span.end - span.begin);
          if (part.find_first_not_of(' ') == std::string::npos) continue;
          if (const Texture* t = Render(part, px, r.bold, r.italic, outline)) {
            TextPiece p;
            p.texture = t->id;
            p.width = t->width;
            p.height = t->height;
            p.uv = t->uv;
            p.outlineUv = t->outlineUv;
            // Measured over the text before the span, not summed from bitmap widths, so a skipped
            // or failed span does not shift the ones after it.
            p.x = x + (span.begin > 0 ? Measure(std::string_view(shown).substr(0, span.begin), px, r.bold, r.italic) : 0.0f);
            // Runs of different sizes share the baseline: on a line of ascent 20, a run of ascent
            // 12 starts 8 pixels lower.
            p.y = baseline - Metrics(px, r.bold, r.italic).ascent;
            p.line = static_cast<int>(li);
            p.run = run;
            p.colour = span.colour;
            layout->pieces.push_back(p);
          }
        }
      }
      // Overwritten by each piece, so the line's final width leaves out the last piece's trailing
      // spaces.
      width = x + shownW;
      x += w;
      k = e;
    }
    layout->lineWidths.push_back(width);
    layout->lineTops.push_back(top);
    layout->lineHeights.push_back(height);
    layout->width = std::max(layout->width, width);
    top += height;
  }
  layout->height = top;
  // Taken before the move; the layout itself stays where it is on the heap.
  const TextLayout* result = layout.get();
  layouts_[key] = std::move(layout);
  return result;
}

void TextCache::EndFrame() {
  ++frame_;
  // Sweeping once in 60 frames means an entry goes 601 to 660 frames after its last use: one last
  // used at frame 60 survives frame 660 and goes at 720.
  if (frame_ % 60 != 0) return;
  // Layouts first: a kept layout keeps its textures in use.
  for (auto it = layouts_.begin(); it != layouts_.end();) {
    if (frame_ - it->second->lastUsed > kKeepFrames) it = layouts_.erase(it);
    else ++it;
  }
  std::unordered_map<GLuint, bool> inUse;
  for (auto& [k, l] : layouts_)
    for (const TextPiece& p : l->pieces) inUse[p.texture] = true;
  for (auto it = textures_.begin(); it != textures_.end();) {
    // Age alone is not enough: a cached layout is returned without calling Render, so its textures
    // look old while still being drawn.
    if (frame_ - it->second.lastUsed > kKeepFrames && !inUse.count(it->second.id)) {
      glDeleteTextures(1, &it->second.id);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace qh::gl
