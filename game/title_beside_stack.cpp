#include "game/title_beside_stack.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "game/game_manager.h"
#include "game/money_row_centre.h"

namespace {
constexpr float kCanvasWidth = 540.0f;  // the reference width of the play canvas
constexpr float kEdge = 10.0f;          // kept clear at the canvas's sides

bool Overlap(const qh::UIRect& a, const qh::UIRect& b) {
  return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
}
}  // namespace

bool TitleBesideStack::StackOnScreen(qh::UIRect& out) const {
  qh::GameObject* bottom = nullptr;
  return StackOnScreen(out, bottom);
}

// The stack is long and taken from the top: its ends are found from each end.
bool TitleBesideStack::StackOnScreen(qh::UIRect& out, qh::GameObject*& bottom) const {
  bottom = nullptr;
  const GameManager* gm = GameManager::_instance.get();
  const qh::Camera* camera = qh::Camera::main();
  if (!gm || !camera) return false;
  const auto& list = gm->moneyList;
  const auto first = std::find_if(list.begin(), list.end(), [](const auto& piece) { return bool(piece); });
  if (first == list.end()) return false;
  bottom = first->get();
  const auto last = std::find_if(list.rbegin(), list.rend(), [](const auto& piece) { return bool(piece); });
  const qh::GameObject* top = last->get();
  const glm::vec3 lo = bottom->transform.position(), hi = top->transform.position() + glm::vec3(0, noteHeight, 0);
  glm::vec2 a(1e9f), b(-1e9f);
  for (int k = 0; k < 8; ++k) {
    const glm::vec3 base = (k & 4) ? hi : lo;
    const glm::vec3 corner = base + glm::vec3((k & 1) ? noteHalf.x : -noteHalf.x, 0.0f, (k & 2) ? noteHalf.y : -noteHalf.y);
    const glm::vec3 p = camera->WorldToScreenPoint(corner);
    if (p.z <= 0.0f) return false;
    a = glm::min(a, glm::vec2(p));
    b = glm::max(b, glm::vec2(p));
  }
  out = {a.x, a.y, b.x - a.x, b.y - a.y};
  return true;
}

qh::UIRect TitleBesideStack::TitleTextRect() const {
  if (!title) return {};
  const qh::UIRect r = qh::CanvasRectOf(title->gameObject());
  const float size = static_cast<float>(title->fontSize);
  const float w = std::min(r.width, MoneyRowCentre::EstimatedWidth(title->text, title->fontSize) + 0.5f * size);
  const float h = std::min(r.height, 1.2f * size);
  return {r.center().x - 0.5f * w, r.center().y - 0.5f * h, w, h};
}

void TitleBesideStack::Home() {
  auto* t = title->gameObject().GetComponent<qh::RectTransform>();
  t->anchoredPosition = titleHome_;
  t->sizeDelta = titleSize_;
  if (bar) {
    bar->anchoredPosition = barHome_;
    bar->sizeDelta = barSize_;
  }
}

void TitleBesideStack::OnGUI() {
  if (!title) return;
  auto* t = title->gameObject().GetComponent<qh::RectTransform>();
  if (!t) return;
  if (!homeKnown_) {
    homeKnown_ = true;
    titleHome_ = t->anchoredPosition;
    titleSize_ = t->sizeDelta;
    if (bar) barHome_ = bar->anchoredPosition, barSize_ = bar->sizeDelta;
  }
  Home();
  // Between stacks (a level change) the last one is kept in mind, so the title does not
  // hop home and back while the next one comes.
  qh::UIRect now;
  qh::GameObject* bottom = nullptr;
  const bool onScreen = StackOnScreen(now, bottom);
  if (onScreen) {
    if (!seenStack_ || bottom != stackBottom_.get()) {
      seenStack_ = true;
      stackBottom_ = qh::Ref<qh::GameObject>(bottom);
      tallest_ = now;
    }
    const float x0 = std::min(tallest_.x, now.x), y0 = std::min(tallest_.y, now.y);
    tallest_ = {x0, y0, std::max(tallest_.xMax(), now.xMax()) - x0, std::max(tallest_.yMax(), now.yMax()) - y0};
  } else if (!seenStack_) {
    return;
  }
  const qh::UIRect& stack = tallest_;
  const qh::UIRect text = TitleTextRect();
  if (!Overlap(text, stack)) return;
  // Beside the stack, the text's edge a gap from the stack's: on the left, away from the
  // knife's side, when it fits there.
  const bool left = stack.x - gap - text.width >= kEdge || stack.x >= kCanvasWidth - stack.xMax();
  const float centre = left ? stack.x - gap - 0.5f * text.width : stack.xMax() + gap + 0.5f * text.width;
  const float shift = centre - text.center().x;
  t->anchoredPosition.x += shift;
  t->sizeDelta.x = text.width;
  if (bar) {
    bar->anchoredPosition.x = barHome_.x + shift;
    bar->sizeDelta.x = text.width;
  }
}
