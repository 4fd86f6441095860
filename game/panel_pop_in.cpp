/*
 * Keeps an opened panel invisible and locked for a short wait, then fades and springs it in,
 * unlocking it at the end. OnGUI drives this on unscaled time: waited_ counts the wait, shown_ the
 * pop-in, and Restart resets both while the panel is closed and when it opens.
 */
#include "game/panel_pop_in.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/det_math.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/ui/canvas_group.h"
#include "game/cut_beat.h"

namespace {
constexpr float kFirstFrames = 0.03f;
}

qh::GameObject& PanelPopIn::Panel() { return panel ? *panel : gameObject(); }

void PanelPopIn::Apply(float alpha, float scale, bool live) {
  qh::GameObject& p = Panel();
  auto* group = p.GetComponent<qh::CanvasGroup>();
  if (!group) group = p.AddComponent<qh::CanvasGroup>();
  group->alpha = alpha;
  group->interactable = live;
  group->blocksRaycasts = live;
  if (card) card->transform.localScale = glm::vec3(scale, scale, 1.0f);
}

void PanelPopIn::Restart() {
  waited_ = 0.0f;
  shown_ = -1.0f;
  Apply(0.0f, 0.85f, false);
}

// Shown on its own object: locked the moment it is switched on, before any press of
// that frame.
void PanelPopIn::OnEnable() {
  if (panel) return;
  open_ = true;
  Restart();
}

void PanelPopIn::OnGUI() {
  const bool open = Panel().activeInHierarchy();
  if (!open) {
    open_ = false;
    // Repeated every closed frame, so a watched panel is already locked when it opens.
    Restart();
    return;
  }
  if (!open_) {
    open_ = true;
    Restart();
  }
  const float dt = qh::Time::unscaledDeltaTime();
  if (shown_ < 0.0f) {
    waited_ += dt;
    // At 60 frames a second the wait passes on the second frame (0.033 > 0.03), which still draws
    // alpha 0; a held beat prolongs it.
    if (waited_ <= kFirstFrames || CutBeat::Holding()) {
      Apply(0.0f, 0.85f, false);
      return;
    }
    shown_ = 0.0f;
  } else {
    shown_ += dt;
  }
  const float u = std::clamp(shown_ / popSeconds, 0.0f, 1.0f);
  // Overshoots a little, then settles.
  const float spring = 1.0f + 0.15f * qh::dmath::sin(3.14159f * u) * (1.0f - u) - 0.15f * (1.0f - u) * (1.0f - u);
  // Scale goes from 0.85 to about 1.04 at u = 0.5 and ends at 1; alpha is full from u = 0.625, but
  // presses wait for u = 1.
  Apply(std::min(1.0f, u * 1.6f), spring, u >= 1.0f);
}

void PanelPopIn::Dump(nlohmann::json& out) const {
  out["visible"] = visible();
  out["shown"] = shown_;
}
