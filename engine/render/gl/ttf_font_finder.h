#pragma once
// Which installed font has a character, asked of fontconfig, so that names in any script
// find a face without a list of paths. The configuration is loaded when the finder is
// made (FONTCONFIG_FILE holds then) and dropped with it.
#include <optional>
#include <string>

struct _FcConfig;

namespace qh::gl {

struct FontFile {
  std::string path;
  int index = 0;        // face in a collection
  bool colour = false;  // colour bitmaps (emoji), drawn untinted
  bool bold = false;    // a bold weight of its family
};

class FontFinder {
 public:
  FontFinder();
  ~FontFinder();
  FontFinder(const FontFinder&) = delete;
  FontFinder& operator=(const FontFinder&) = delete;

  bool ok() const { return config_ != nullptr; }
  // A face that has `c`; with `colour`, a colour face first where one has it; with
  // `bold`, the family's bold file where it has one.
  std::optional<FontFile> Find(char32_t c, bool colour, bool bold) const;

 private:
  _FcConfig* config_ = nullptr;
};

}  // namespace qh::gl
