/*
 * Dumps a canvas's draw order and its reference size as an [x, y] array.
 */
#include "engine/ui/canvas.h"

#include <nlohmann/json.hpp>

namespace qh {
void Canvas::Dump(nlohmann::json& out) const {
  out["sortingOrder"] = sortingOrder;
  out["referenceResolution"] = {referenceResolution.x, referenceResolution.y};
}
}  // namespace qh
