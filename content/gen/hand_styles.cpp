#include "content/gen/hands.h"

namespace qh::gen {

const std::vector<HandStyle>& HandStyles() {
  // name, label, skin, underside, nail, sleeve, sleeve colour, cuff colour, extras,
  // extra colour, accent colour, finger length, finger thickness, boxy
  static const std::vector<HandStyle> styles = {
      {"Hand01_Base", "Bare hand", 0xF2C4A0, 0xF7D2BA, 0xF6D8D0, Sleeve::None, 0, 0, HandExtra::None, HandExtra::None,
       0, 0, 1.0f, 1.0f, false},
      // The shop's free hand is the one play starts with.
      {"Hand01", "Bare hand", 0xF2C4A0, 0xF7D2BA, 0xF6D8D0, Sleeve::None, 0, 0, HandExtra::None, HandExtra::None,
       0, 0, 1.0f, 1.0f, false},
      {"Hand02", "Office worker", 0xF2C4A0, 0xF7D2BA, 0xF6D8D0, Sleeve::Shirt, 0x4A78C2, 0xF4F4F0, HandExtra::Watch,
       HandExtra::None, 0x2A2A2E, 0xD8DDE2, 1.0f, 1.0f, false},
      {"Hand03", "Red shirt", 0x7A4E33, 0xB98A6E, 0xE3C0AE, Sleeve::Shirt, 0xC8413B, 0xF0EDE6, HandExtra::Ring,
       HandExtra::None, 0xF2C230, 0, 1.0f, 1.0f, false},
      {"Hand04", "Cartoon glove", 0xFAFAF7, 0xEDEDE8, 0, Sleeve::GloveCuff, 0x2B2B33, 0xFAFAF7, HandExtra::GloveLines,
       HandExtra::None, 0x3A3A44, 0, 0.95f, 1.18f, false},
      {"Hand05", "Leather glove", 0x3B2F2A, 0x4C403A, 0, Sleeve::Jacket, 0x3B4250, 0x2E3440, HandExtra::Strap,
       HandExtra::None, 0x1B1817, 0xC9CED4, 1.0f, 1.06f, false},
      {"Hand06", "Robot", 0xA9B2BD, 0x6E7681, 0, Sleeve::None, 0x5C646E, 0x5C646E, HandExtra::RobotParts,
       HandExtra::None, 0x474E57, 0x3FD4FF, 1.0f, 1.05f, true},
      {"Hand07", "Solid gold", 0xF5C33B, 0xD9A021, 0xFFE28A, Sleeve::None, 0, 0, HandExtra::Bracelet,
       HandExtra::GemRing, 0xFFD75A, 0xD0162C, 1.0f, 1.0f, false},
      {"Hand08", "Zombie", 0x8FA873, 0xA5B98C, 0x4C4030, Sleeve::Torn, 0x6B5A45, 0x5A4A38, HandExtra::Stitches,
       HandExtra::Spots, 0x2D2A26, 0x5E6B47, 1.04f, 0.97f, false},
      {"Hand09", "Alien", 0x7BD45A, 0xB8EC9C, 0x3B1E5C, Sleeve::Space, 0xD5DBE3, 0x4B7BE0, HandExtra::Spots,
       HandExtra::None, 0x8E4FD0, 0x8E4FD0, 1.28f, 0.86f, false},
      {"Hand10", "Clown", 0xF7D7C4, 0xFBE3D6, 0xFF3D7F, Sleeve::Polka, 0x2F6FE0, 0xFFD23F, HandExtra::Ruffle,
       HandExtra::None, 0xF8F8F8, 0xE8322C, 1.0f, 1.05f, false, true},
  };
  return styles;
}

std::vector<std::string> HandNames() {
  std::vector<std::string> names;
  for (const auto& s : HandStyles()) names.emplace_back(s.name);
  return names;
}

const HandStyle* FindHandStyle(std::string_view name) {
  for (const auto& s : HandStyles()) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

}  // namespace qh::gen
