/*
 * Turns tagged text into styled runs in three passes: Tokenize cuts the string into text and tag
 * tokens, Match marks the tags that pair up, and ParseRichText walks the tokens with a stack of
 * styles. Each token keeps its source spelling, so a tag that does not parse or does not pair can
 * still come out as plain text. Stripping reuses the same path and keeps only the text of the
 * runs.
 */
#include "engine/ui/rich_text.h"

#include <cctype>
#include <charconv>
#include <utility>

namespace qh {
namespace {

struct NamedColor {
  std::string_view name;
  unsigned rgb;
};
// Names must be lower case here, because ParseRichTextColor lowers its input before comparing.
constexpr NamedColor kNamed[] = {
    {"aqua", 0x00ffff},  {"black", 0x000000},     {"blue", 0x0000ff},    {"brown", 0xa52a2a},
    {"cyan", 0x00ffff},  {"darkblue", 0x0000a0},  {"fuchsia", 0xff00ff}, {"green", 0x008000},
    {"grey", 0x808080},  {"lightblue", 0xadd8e6}, {"lime", 0x00ff00},    {"magenta", 0xff00ff},
    {"maroon", 0x800000}, {"navy", 0x000080},     {"olive", 0x808000},   {"orange", 0xffa500},
    {"purple", 0x800080}, {"red", 0xff0000},      {"silver", 0xc0c0c0},  {"teal", 0x008080},
    {"white", 0xffffff}, {"yellow", 0xffff00},
};

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

enum class Tag { None, Bold, Italic, Size, Color };

struct Token {
  enum Kind { Text, Open, Close } kind = Text;
  Tag tag = Tag::None;
  std::string text;  // as written
  int size = 0;
  Color color{1.0f};
  // Set by Match on both tags of a pair; while false, ParseRichText emits the tag's text instead
  // of changing the style.
  bool matched = false;
};

// Removes one pair of equal quotes. The size check keeps a single quote character from counting as
// both ends.
std::string_view Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) return v.substr(1, v.size() - 2);
  return v;
}

// Parses the inside of <...>; false when it is not a recognised tag.
bool ParseTag(std::string_view inner, Token& t) {
  if (!inner.empty() && inner.front() == '/') {
    const std::string_view name = inner.substr(1);
    t.kind = Token::Close;
    if (name == "b") t.tag = Tag::Bold;
    else if (name == "i") t.tag = Tag::Italic;
    else if (name == "size") t.tag = Tag::Size;
    else if (name == "color") t.tag = Tag::Color;
    else return false;
    return true;
  }
  t.kind = Token::Open;
  if (inner == "b") {
    t.tag = Tag::Bold;
    return true;
  }
  if (inner == "i") {
    t.tag = Tag::Italic;
    return true;
  }
  const size_t eq = inner.find('=');
  if (eq == std::string_view::npos) return false;
  const std::string_view name = inner.substr(0, eq);
  const std::string_view value = Unquote(inner.substr(eq + 1));
  if (name == "size") {
    int n = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    // The whole value must be a positive int: "14px" stops before the end, "0" and "-3" fail the
    // last test, and an overflowing number sets ec.
    if (ec != std::errc() || end != value.data() + value.size() || n <= 0) return false;
    t.tag = Tag::Size;
    t.size = n;
    return true;
  }
  if (name == "color") {
    if (!ParseRichTextColor(value, t.color)) return false;
    t.tag = Tag::Color;
    return true;
  }
  return false;
}

std::vector<Token> Tokenize(std::string_view text) {
  std::vector<Token> out;
  // Extends the previous token when it is text, so two Text tokens never stand side by side.
  auto addText = [&out](std::string_view s) {
    if (s.empty()) return;
    if (out.empty() || out.back().kind != Token::Text) out.push_back({});
    out.back().text.append(s);
  };
  size_t i = 0;
  while (i < text.size()) {
    const size_t lt = text.find('<', i);
    if (lt == std::string_view::npos) {
      addText(text.substr(i));
      break;
    }
    addText(text.substr(i, lt - i));
    const size_t gt = text.find('>', lt + 1);
    const size_t nextLt = text.find('<', lt + 1);
    // A '<' that meets another '<' or the end of the string before any '>' is literal. Only that
    // one character is consumed, so a real tag starting later is still found.
    if (gt == std::string_view::npos || (nextLt != std::string_view::npos && nextLt < gt)) {
      addText(text.substr(lt, 1));
      i = lt + 1;
      continue;
    }
    Token t;
    if (ParseTag(text.substr(lt + 1, gt - lt - 1), t)) {
      t.text = std::string(text.substr(lt, gt - lt + 1));
      out.push_back(std::move(t));
    } else {
      addText(text.substr(lt, gt - lt + 1));
    }
    i = gt + 1;
  }
  return out;
}

// Pairs opening and closing tags; unpaired ones stay text.
void Match(std::vector<Token>& tokens) {
  std::vector<size_t> open;
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].kind == Token::Open) open.push_back(i);
    if (tokens[i].kind != Token::Close) continue;
    // Only the innermost open tag can be closed. With b opened and then i, a closing b finds i on
    // top and stays unmatched; a following closing i pairs, and the opening b is left as text too.
    if (!open.empty() && tokens[open.back()].tag == tokens[i].tag) {
      tokens[open.back()].matched = tokens[i].matched = true;
      open.pop_back();
    }
  }
}

bool SameStyle(const TextRun& a, const TextRun& b) {
  return a.color == b.color && a.size == b.size && a.bold == b.bold && a.italic == b.italic;
}

}  // namespace

bool ParseRichTextColor(std::string_view v, Color& out) {
  if (!v.empty() && v.front() == '#') {
    const std::string_view h = v.substr(1);
    if (h.size() != 6 && h.size() != 8 && h.size() != 3 && h.size() != 4) return false;
    // All digits are checked before any arithmetic, since Hex gives -1 for a bad one. out is
    // written only on success.
    for (char c : h)
      if (Hex(c) < 0) return false;
    Color c{1.0f};
    if (h.size() >= 6) {
      // Two digits per component, high digit first: "80" is 8 * 16 + 0 = 128, about 0.502. Six
      // digits leave the fourth component at its initial value.
      for (size_t k = 0; k < h.size() / 2; ++k) c[static_cast<int>(k)] = (Hex(h[2 * k]) * 16 + Hex(h[2 * k + 1])) / 255.0f;
    } else {
      // Multiplying by 17 repeats the digit: 8 becomes 136 (0x88) and f becomes 255, so f means
      // full strength.
      for (size_t k = 0; k < h.size(); ++k) c[static_cast<int>(k)] = Hex(h[k]) * 17 / 255.0f;
    }
    out = c;
    return true;
  }
  std::string lower(v);
  // The cast to unsigned char matters for UTF-8 bytes: std::tolower is undefined for negative
  // values.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const NamedColor& n : kNamed)
    if (n.name == lower) {
      out = Color{((n.rgb >> 16) & 0xff) / 255.0f, ((n.rgb >> 8) & 0xff) / 255.0f, (n.rgb & 0xff) / 255.0f, 1.0f};
      return true;
    }
  return false;
}

std::vector<TextRun> ParseRichText(std::string_view text, const TextRunStyle& base) {
  std::vector<Token> tokens = Tokenize(text);
  Match(tokens);
  std::vector<TextRun> runs;
  // The bottom entry is the base style. It is never popped, because only matched closing tags pop
  // and each one's opening tag has pushed before it.
  std::vector<TextRun> stack{TextRun{"", base.color, base.size, base.bold, base.italic}};
  auto emit = [&runs, &stack](const std::string& s) {
    if (s.empty()) return;
    TextRun r = stack.back();
    r.text = s;
    if (!runs.empty() && SameStyle(runs.back(), r)) runs.back().text += s;
    else runs.push_back(std::move(r));
  };
  for (const Token& t : tokens) {
    if (t.kind == Token::Text || !t.matched) {
      emit(t.text);
      continue;
    }
    if (t.kind == Token::Close) {
      stack.pop_back();
      continue;
    }
    // A nested tag starts from the enclosing style and changes one property; the closing tag
    // restores the rest by popping.
    TextRun s = stack.back();
    switch (t.tag) {
      case Tag::Bold: s.bold = true; break;
      case Tag::Italic: s.italic = true; break;
      case Tag::Size: s.size = t.size; break;
      case Tag::Color: s.color = t.color; break;
      case Tag::None: break;
    }
    stack.push_back(std::move(s));
  }
  return runs;
}

std::string StripRichText(std::string_view text) {
  std::string out;
  for (const TextRun& r : ParseRichText(text)) out += r.text;
  return out;
}

}  // namespace qh
