#pragma once
// Splits a text into runs that one face draws and one shaping call handles: where the
// face changes (a fallback font for emoji or another script) and where the script
// changes (HarfBuzz needs the script for Arabic joining and Indic reordering, and the
// direction for Hebrew and Arabic).
#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace qh::gl {

struct Script {
  const char* tag = nullptr;  // ISO 15924, null: the face's default shaping (Latin, CJK)
  bool rtl = false;
};

struct FaceRun {
  size_t begin = 0, end = 0;  // bytes of the text
  int face = 0;
  Script script;
};

// The script of a letter; spaces, digits and punctuation have none (tag null, "common").
Script ScriptOf(char32_t c);
bool IsCommon(char32_t c);
// Shown as an emoji by default, or asked to be by the selector after it.
bool WantsEmoji(char32_t c, char32_t next);

// faceFor(c, emoji): the face to draw c with. keeps(face, c): whether a run in that face
// may go on with c (false for a colour face: each emoji is a run, scaled on its own).
std::vector<FaceRun> SplitRuns(std::string_view utf8, const std::function<int(char32_t, bool)>& faceFor,
                               const std::function<bool(int, char32_t)>& keeps);

}  // namespace qh::gl
