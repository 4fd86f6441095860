/*
 * Reaches the transform through the owner, so a component must be attached first.
 */
#include "engine/core/component.h"

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"

namespace qh {

Transform& Component::transform() const { return owner_->transform; }

void Component::Dump(nlohmann::json&) const {}

}  // namespace qh
