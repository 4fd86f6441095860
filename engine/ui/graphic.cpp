/*
 * Looks the rectangle up among the object's components on each call, and dumps the authored colour
 * without the tint.
 */
#include "engine/ui/graphic.h"

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"

namespace qh {

RectTransform* Graphic::rectTransform() const { return gameObject().GetComponent<RectTransform>(); }

void Graphic::Dump(nlohmann::json& out) const {
  out["enabled"] = enabled();
  out["color"] = {color.r, color.g, color.b, color.a};
}

}  // namespace qh
