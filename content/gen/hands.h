#pragma once
// Hands: a forearm, a palm and five jointed fingers, lying palm-down on the desk with the
// fingers toward -z (toward the money). The model's origin is on the desk top under the
// wrist. Parts, parent first:
//   Forearm > Palm > Thumb1 > Thumb2 > Thumb3
//                  > Index1 > Index2 > Index3   (likewise Middle, Ring, Pinky)
// Every finger segment's mesh runs from its pivot toward -z (the thumb's toward -z and
// out to -x); a negative rotation about +x curls a finger down toward the desk.
#include <string>
#include <string_view>
#include <vector>

#include "content/gen/model.h"
#include "engine/image/image.h"

namespace qh::gen {

enum class Sleeve { None, Shirt, Jacket, GloveCuff, Torn, Space, Polka };
enum class HandExtra { None, Watch, Ring, GemRing, GloveLines, Strap, Bracelet, Stitches, Spots, Ruffle, RobotParts };

// Which of the shop's two lists sells a hand; the base hand play falls back on is not sold.
enum class HandList { NotSold, General, Special };

// One hand, one row: what the shop, the menu's pictures, play's models, `make art` and the
// tests all read.
struct HandStyle {
  std::string_view name;   // as the shop and the saved choice know it
  std::string_view label;  // what a player reads
  int price = 0;           // coins; 0: owned from the start
  HandList list = HandList::NotSold;
  unsigned skin = 0;       // 0xRRGGBB: back of the hand
  unsigned underside = 0;  // palm and finger pads
  unsigned nail = 0;       // 0 for no nails (gloves, metal)
  Sleeve sleeve = Sleeve::None;
  unsigned sleeveColour = 0;
  unsigned cuffColour = 0;
  HandExtra extra = HandExtra::None;
  HandExtra extra2 = HandExtra::None;
  unsigned extraColour = 0;
  unsigned accentColour = 0;
  float fingerLength = 1.0f;  // 1 = ordinary
  float fingerThickness = 1.0f;
  bool boxy = false;  // machined segments instead of rounded ones
  bool rainbowNails = false;
};

// Every hand in shop order, cheapest first within a list; the first two are "Hand01_Base"
// and the free "Hand01".
const std::vector<HandStyle>& HandStyles();
std::vector<std::string> HandNames();
// nullptr for an unknown name.
const HandStyle* FindHandStyle(std::string_view name);

// An unknown name logs a warning and gives the base hand.
Model MakeHand(std::string_view name);
// The shop picture: the hand seen from above, fingers up, on a transparent background.
Image RenderHandIcon(std::string_view name, int size = 128);

}  // namespace qh::gen
