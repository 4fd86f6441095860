#include "engine/render/gl/ttf_runs.h"

#include <cstring>

#include "engine/render/gl/utf8_step.h"

namespace qh::gl {
namespace {

struct Block {
  char32_t first, last;
  const char* tag;
  bool rtl;
};

// Scripts whose shaping needs to be told the script (and direction); the rest keep the
// face's default.
constexpr Block kScripts[] = {
    {0x0590, 0x05FF, "Hebr", true}, {0x0600, 0x06FF, "Arab", true}, {0x0700, 0x074F, "Syrc", true},
    {0x0750, 0x077F, "Arab", true}, {0x0780, 0x07BF, "Thaa", true}, {0x08A0, 0x08FF, "Arab", true},
    {0x0900, 0x097F, "Deva", false}, {0x0980, 0x09FF, "Beng", false}, {0x0A00, 0x0A7F, "Guru", false},
    {0x0A80, 0x0AFF, "Gujr", false}, {0x0B00, 0x0B7F, "Orya", false}, {0x0B80, 0x0BFF, "Taml", false},
    {0x0C00, 0x0C7F, "Telu", false}, {0x0C80, 0x0CFF, "Knda", false}, {0x0D00, 0x0D7F, "Mlym", false},
    {0x0D80, 0x0DFF, "Sinh", false}, {0x0E00, 0x0E7F, "Thai", false}, {0x0E80, 0x0EFF, "Laoo", false},
    {0x0F00, 0x0FFF, "Tibt", false}, {0x1000, 0x109F, "Mymr", false}, {0x1780, 0x17FF, "Khmr", false},
    {0xFB1D, 0xFB4F, "Hebr", true}, {0xFB50, 0xFDFF, "Arab", true}, {0xFE70, 0xFEFF, "Arab", true},
};

// Emoji shown as pictures without a selector (outside the big pictograph planes).
constexpr char32_t kEmojiBmp[][2] = {
    {0x231A, 0x231B}, {0x23E9, 0x23EC}, {0x23F0, 0x23F0}, {0x23F3, 0x23F3}, {0x25FD, 0x25FE}, {0x2614, 0x2615},
    {0x2648, 0x2653}, {0x267F, 0x267F}, {0x2693, 0x2693}, {0x26A1, 0x26A1}, {0x26AA, 0x26AB}, {0x26BD, 0x26BE},
    {0x26C4, 0x26C5}, {0x26CE, 0x26CE}, {0x26D4, 0x26D4}, {0x26EA, 0x26EA}, {0x26F2, 0x26F3}, {0x26F5, 0x26F5},
    {0x26FA, 0x26FA}, {0x26FD, 0x26FD}, {0x2705, 0x2705}, {0x270A, 0x270B}, {0x2728, 0x2728}, {0x274C, 0x274C},
    {0x274E, 0x274E}, {0x2753, 0x2755}, {0x2757, 0x2757}, {0x2795, 0x2797}, {0x27B0, 0x27B0}, {0x27BF, 0x27BF},
    {0x2B1B, 0x2B1C}, {0x2B50, 0x2B50}, {0x2B55, 0x2B55},
};

bool SameScript(const Script& a, const Script& b) {
  if (!a.tag || !b.tag) return a.tag == b.tag;
  return std::strcmp(a.tag, b.tag) == 0;
}

// The script of the next letter from byte i on (common characters skipped).
Script NextLetterScript(std::string_view s, size_t i) {
  while (i < s.size()) {
    char32_t c = 0;
    i = NextChar(s, i, c);
    if (!IsCommon(c) && !Attaches(c)) return ScriptOf(c);
  }
  return {};
}

}  // namespace

Script ScriptOf(char32_t c) {
  for (const Block& b : kScripts)
    if (c >= b.first && c <= b.last) return {b.tag, b.rtl};
  return {};
}

bool IsCommon(char32_t c) {
  if (c < 0x80) return !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'));
  return (c >= 0x00A0 && c <= 0x00BF) || c == 0x00D7 || c == 0x00F7 || (c >= 0x2000 && c <= 0x206F);
}

bool WantsEmoji(char32_t c, char32_t next) {
  if (next == 0xFE0F) return true;
  if (next == 0xFE0E) return false;
  if ((c >= 0x1F1E6 && c <= 0x1F1FF) || (c >= 0x1F300 && c <= 0x1F64F) || (c >= 0x1F680 && c <= 0x1F6FF) ||
      (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x1FA70 && c <= 0x1FAFF) || c == 0x1F004 || c == 0x1F0CF ||
      c == 0x1F18E || (c >= 0x1F191 && c <= 0x1F19A) || c == 0x1F201 || c == 0x1F21A || c == 0x1F22F ||
      (c >= 0x1F232 && c <= 0x1F236) || (c >= 0x1F238 && c <= 0x1F23A) || c == 0x1F250 || c == 0x1F251)
    return true;
  for (const auto& r : kEmojiBmp)
    if (c >= r[0] && c <= r[1]) return true;
  return false;
}

std::vector<FaceRun> SplitRuns(std::string_view s, const std::function<int(char32_t, bool)>& faceFor,
                               const std::function<bool(int, char32_t)>& keeps) {
  std::vector<FaceRun> runs;
  char32_t prev = 0;
  bool flagOpen = false;
  for (size_t i = 0; i < s.size();) {
    char32_t c = 0, after = 0;
    const size_t next = NextChar(s, i, c);
    if (next < s.size()) NextChar(s, next, after);
    const size_t at = i;
    i = next;
    const char32_t before = prev;
    prev = c;
    // A mark, a selector, a skin tone or what a joiner joins goes with what it changes;
    // regional indicators pair into a flag.
    const bool indicator = IsRegionalIndicator(c);
    const bool pairs = indicator && flagOpen;
    flagOpen = indicator && !pairs;
    if (!runs.empty() && (Attaches(c) || before == 0x200D || pairs)) {
      runs.back().end = next;
      continue;
    }
    const bool emoji = WantsEmoji(c, after);
    const Script script = IsCommon(c) ? Script{} : ScriptOf(c);
    if (!runs.empty() && !emoji) {
      FaceRun& r = runs.back();
      // Spaces and punctuation stay in the run they are in when its face has them; in a
      // right-to-left run only between its own letters, so that what follows (digits, a
      // Latin word) keeps left to right. A letter stays in its script's run whose face has it.
      bool stay = false;
      if (IsCommon(c)) stay = keeps(r.face, c) && (!r.script.rtl || (!(c >= '0' && c <= '9') &&
                                                                      SameScript(NextLetterScript(s, next), r.script)));
      else if (script.tag) stay = SameScript(script, r.script) && keeps(r.face, c);
      if (stay) {
        r.end = next;
        continue;
      }
    }
    const int face = faceFor(c, emoji);
    if (!runs.empty() && runs.back().face == face && SameScript(runs.back().script, script) && keeps(face, c)) {
      runs.back().end = next;
      continue;
    }
    runs.push_back(FaceRun{at, next, face, script});
  }
  return runs;
}

}  // namespace qh::gl
