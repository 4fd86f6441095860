/*
 * Centres coin, gap and label as one row around x = 0, using the estimated text width.
 */
#include "game/money_row_centre.h"

#include "engine/ui/rich_text.h"

float MoneyRowCentre::EstimatedWidth(const std::string& text, int fontSize) {
  int codePoints = 0;
  // Markup is stripped and UTF-8 continuation bytes are skipped, so a multi-byte character counts
  // once.
  for (unsigned char c : qh::StripRichText(text))
    if ((c & 0xC0) != 0x80) ++codePoints;
  return 0.55f * static_cast<float>(fontSize) * static_cast<float>(codePoints);
}

void MoneyRowCentre::Layout() {
  if (!label || !coin || !labelRect) return;
  const float coinWidth = coin->sizeDelta.x;
  const float width = EstimatedWidth(label->text, label->fontSize);
  // Coin 40, gap 10, text 66 wide: left is -58, the coin's x -38, the label's -8.
  const float left = -0.5f * (coinWidth + gap + width);
  coin->anchoredPosition.x = left + 0.5f * coinWidth;
  labelRect->anchoredPosition.x = left + coinWidth + gap;
}
