#pragma once
// Unity's UI Image, named UIImage because qh::Image is the pixel buffer of
// engine/image/image.h. A sprite drawn in the rectangle, multiplied by the colour.
// Without a sprite it is a plain coloured rectangle. Dump: "sprite" (the sprite's name, or null).
#include <memory>

#include "engine/image/texture.h"
#include "engine/ui/graphic.h"

namespace qh {

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class UIImage : public Graphic {
  QH_TYPE(UIImage)
 public:
  std::shared_ptr<Sprite> sprite;
  bool preserveAspect = false;  // fit the sprite's aspect inside the rectangle, centred
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;  // Filled: from the left / bottom / top clockwise
  float fillAmount = 1.0f;                         // Filled: the shown fraction, 0..1

  void Dump(nlohmann::json& out) const override;
};

}  // namespace qh
