/*
 * Combines the groups on an object and its ancestors, walking up the parents on every query with
 * nothing cached.
 */
#include "engine/ui/canvas_group.h"

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"

namespace qh {

void CanvasGroup::Dump(nlohmann::json& out) const {
  out["alpha"] = alpha;
  out["interactable"] = interactable;
  out["blocksRaycasts"] = blocksRaycasts;
}

namespace {
// Starts at the object itself, so a group also governs its own object.
template <typename Fn>
void ForGroups(const GameObject& o, Fn fn) {
  for (const Transform* t = &o.transform; t; t = t->parent())
    if (const CanvasGroup* g = t->gameObject().GetComponent<CanvasGroup>()) fn(*g);
}
}  // namespace

// Alphas multiply: 0.5 inside 0.5 gives 0.25, and no group gives 1.
float CanvasGroup::AlphaOf(const GameObject& o) {
  float a = 1.0f;
  ForGroups(o, [&a](const CanvasGroup& g) { a *= g.alpha; });
  return a;
}

bool CanvasGroup::AllowsInteraction(const GameObject& o) {
  bool ok = true;
  ForGroups(o, [&ok](const CanvasGroup& g) { ok = ok && g.interactable; });
  return ok;
}

bool CanvasGroup::AllowsRaycasts(const GameObject& o) {
  bool ok = true;
  ForGroups(o, [&ok](const CanvasGroup& g) { ok = ok && g.blocksRaycasts; });
  return ok;
}

}  // namespace qh
