/*
 * Asks fontconfig for an installed face that covers one character. The constructor loads a
 * configuration that the object owns, and lookups share it; each builds a pattern, sorts the fonts
 * against it and walks the result until a face passes the coverage test. Path, index and flags are
 * copied out before the sorted set is freed. With no configuration a lookup gives nullopt.
 */
#include "engine/render/gl/ttf_font_finder.h"

#include <fontconfig/fontconfig.h>

namespace qh::gl {

FontFinder::FontFinder() : config_(FcInitLoadConfigAndFonts()) {}

FontFinder::~FontFinder() {
  if (config_) FcConfigDestroy(config_);
}

std::optional<FontFile> FontFinder::Find(char32_t c, bool colour, bool bold) const {
  if (!config_) return std::nullopt;
  FcPattern* pattern = FcPatternCreate();
  FcCharSet* wanted = FcCharSetCreate();
  FcCharSetAddChar(wanted, static_cast<FcChar32>(c));
  FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
  FcCharSetDestroy(wanted);
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
  if (colour) FcPatternAddBool(pattern, FC_COLOR, FcTrue);
  if (bold) FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_BOLD);
  FcConfigSubstitute(config_, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  // FcFalse turns trimming off: fonts that add no new characters stay listed, so a colour face
  // behind a plain one with the same character is still reached.
  FcFontSet* sorted = FcFontSort(config_, pattern, FcFalse, nullptr, &result);
  FcPatternDestroy(pattern);
  if (!sorted) return std::nullopt;
  // The sort puts close matches first but lists every font: take the first that really
  // has the character, a colour one when asked and there is one.
  std::optional<FontFile> first, firstColour;
  for (int i = 0; i < sorted->nfont && !firstColour; ++i) {
    FcPattern* font = sorted->fonts[i];
    FcCharSet* has = nullptr;
    FcChar8* file = nullptr;
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &has) != FcResultMatch || !FcCharSetHasChar(has, c)) continue;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
    FontFile f;
    f.path = reinterpret_cast<const char*>(file);
    FcPatternGetInteger(font, FC_INDEX, 0, &f.index);
    FcBool isColour = FcFalse;
    FcPatternGetBool(font, FC_COLOR, 0, &isColour);
    f.colour = isColour == FcTrue;
    int weight = FC_WEIGHT_REGULAR;
    FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
    f.bold = weight >= FC_WEIGHT_DEMIBOLD;
    if (f.colour) firstColour = f;
    if (!first) first = f;
    // A plain lookup ends at the first face with the character, even a colour one; f.colour tells
    // the caller which it got.
    if (!colour) break;
  }
  FcFontSetDestroy(sorted);
  return colour && firstColour ? firstColour : first;
}

}  // namespace qh::gl
