/*
 * Adds the sprite's name to the base dump, and the fill fraction for Filled images only.
 */
#include "engine/ui/image.h"

#include <nlohmann/json.hpp>

namespace qh {

void UIImage::Dump(nlohmann::json& out) const {
  Graphic::Dump(out);
  out["sprite"] = sprite ? nlohmann::json(sprite->name) : nlohmann::json(nullptr);
  if (type == ImageType::Filled) out["fillAmount"] = fillAmount;
}

}  // namespace qh
