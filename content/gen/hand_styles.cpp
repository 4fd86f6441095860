/*
 * Holds the fixed table of hand looks and finds entries in it by name. HandStyles owns the table,
 * and both the name list and the lookup read it through that one function, so they agree on
 * content and order. MakeHand in hands.cpp takes the style found here and turns its colours,
 * sleeve, extras and finger proportions into meshes. The table is const once built, so entries can
 * be pointed at without copying.
 */
#include "content/gen/hands.h"

namespace qh::gen {

// Order matters: MakeHand falls back to the first entry when a name is unknown, so Hand01_Base has
// to stay at the front. The designated initialisers must also follow the order of the fields in
// HandStyle. The extra slots are not interchangeable: the finger code looks for Ring in extra but
// for GemRing in extra2.
const std::vector<HandStyle>& HandStyles() {
  // Colours are 0xRRGGBB; a field left out keeps its default in hands.h. Prices run from
  // cheap to dear: a few games buy the first hand, the dearest takes real play (a game to
  // level 5 earns about 760 coins, one to level 10 about 2000).
  static const std::vector<HandStyle> styles = {
      {.name = "Hand01_Base", .label = "Bare hand", .skin = 0xF2C4A0, .underside = 0xF7D2BA, .nail = 0xF6D8D0},
      // The shop's free hand is the one play starts with.
      {.name = "Hand01", .label = "Bare hand", .price = 0, .list = HandList::General, .skin = 0xF2C4A0,
       .underside = 0xF7D2BA, .nail = 0xF6D8D0},
      {.name = "Hand02", .label = "Office worker", .price = 500, .list = HandList::General, .skin = 0xF2C4A0,
       .underside = 0xF7D2BA, .nail = 0xF6D8D0, .sleeve = Sleeve::Shirt, .sleeveColour = 0x4A78C2,
       .cuffColour = 0xF4F4F0, .extra = HandExtra::Watch, .extraColour = 0x2A2A2E, .accentColour = 0xD8DDE2},
      {.name = "Hand03", .label = "Red shirt", .price = 1200, .list = HandList::General, .skin = 0x7A4E33,
       .underside = 0xB98A6E, .nail = 0xE3C0AE, .sleeve = Sleeve::Shirt, .sleeveColour = 0xC8413B,
       .cuffColour = 0xF0EDE6, .extra = HandExtra::Ring, .extraColour = 0xF2C230},
      {.name = "Hand04", .label = "Cartoon glove", .price = 2500, .list = HandList::General, .skin = 0xFAFAF7,
       .underside = 0xEDEDE8, .sleeve = Sleeve::GloveCuff, .sleeveColour = 0x2B2B33, .cuffColour = 0xFAFAF7,
       .extra = HandExtra::GloveLines, .extraColour = 0x3A3A44, .fingerLength = 0.95f, .fingerThickness = 1.18f},
      {.name = "Hand05", .label = "Leather glove", .price = 4000, .list = HandList::General, .skin = 0x3B2F2A,
       .underside = 0x4C403A, .sleeve = Sleeve::Jacket, .sleeveColour = 0x3B4250, .cuffColour = 0x2E3440,
       .extra = HandExtra::Strap, .extraColour = 0x1B1817, .accentColour = 0xC9CED4, .fingerThickness = 1.06f},
      {.name = "Hand06", .label = "Robot", .price = 6000, .list = HandList::General, .skin = 0xA9B2BD,
       .underside = 0x6E7681, .sleeveColour = 0x5C646E, .cuffColour = 0x5C646E, .extra = HandExtra::RobotParts,
       .extraColour = 0x474E57, .accentColour = 0x3FD4FF, .fingerThickness = 1.05f, .boxy = true},
      {.name = "Hand07", .label = "Solid gold", .price = 9000, .list = HandList::Special, .skin = 0xF5C33B,
       .underside = 0xD9A021, .nail = 0xFFE28A, .extra = HandExtra::Bracelet, .extra2 = HandExtra::GemRing,
       .extraColour = 0xFFD75A, .accentColour = 0xD0162C},
      {.name = "Hand08", .label = "Zombie", .price = 14000, .list = HandList::Special, .skin = 0x8FA873,
       .underside = 0xA5B98C, .nail = 0x4C4030, .sleeve = Sleeve::Torn, .sleeveColour = 0x6B5A45,
       .cuffColour = 0x5A4A38, .extra = HandExtra::Stitches, .extra2 = HandExtra::Spots, .extraColour = 0x2D2A26,
       .accentColour = 0x5E6B47, .fingerLength = 1.04f, .fingerThickness = 0.97f},
      {.name = "Hand09", .label = "Alien", .price = 20000, .list = HandList::Special, .skin = 0x7BD45A,
       .underside = 0xB8EC9C, .nail = 0x3B1E5C, .sleeve = Sleeve::Space, .sleeveColour = 0xD5DBE3,
       .cuffColour = 0x4B7BE0, .extra = HandExtra::Spots, .extraColour = 0x8E4FD0, .accentColour = 0x8E4FD0,
       .fingerLength = 1.28f, .fingerThickness = 0.86f},
      {.name = "Hand10", .label = "Clown", .price = 30000, .list = HandList::Special, .skin = 0xF7D7C4,
       .underside = 0xFBE3D6, .nail = 0xFF3D7F, .sleeve = Sleeve::Polka, .sleeveColour = 0x2F6FE0,
       .cuffColour = 0xFFD23F, .extra = HandExtra::Ruffle, .extraColour = 0xF8F8F8, .accentColour = 0xE8322C,
       .fingerThickness = 1.05f, .rainbowNails = true},
  };
  // The static vector is built on the first call and lasts until the program ends, so this
  // reference stays valid between calls.
  return styles;
}

// Returns owned strings in table order, so index 0 is Hand01_Base and index 7 is Hand07.
std::vector<std::string> HandNames() {
  std::vector<std::string> names;
  for (const auto& s : HandStyles()) names.emplace_back(s.name);
  return names;
}

// The pointer leads into the static table; callers must not delete it.
const HandStyle* FindHandStyle(std::string_view name) {
  for (const auto& s : HandStyles()) {
    // The whole name has to match, case included: "Hand01" passes over Hand01_Base and stops at
    // the second entry. Labels would not do as keys, since two entries share "Bare hand".
    if (s.name == name) return &s;
  }
  // An unknown or empty name ends here without a log message; MakeHand checks for null and logs
  // the warning itself.
  return nullptr;
}

}  // namespace qh::gen
