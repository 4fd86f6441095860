// The renderer's and the pointer's view of the interface: canvases, draw lists, raycasts.
#include <algorithm>
#include <cmath>

#include "engine/core/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/mask.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_system.h"

namespace qh::UISystem {
namespace {
float minimumTouch = 0.0f;

// Whether presses on this graphic go to an interactable control.
bool PressesControl(const Graphic& g) {
  // The nearest active Selectable going up decides. One that is not interactable ends the climb
  // with false, even under an interactable one.
  for (const GameObject* o = &g.gameObject(); o; o = o->parent())
    for (auto& c : o->components())
      if (auto* s = dynamic_cast<const Selectable*>(c.get()); s && s->alive() && s->isActiveAndEnabled())
        return s->IsInteractable();
  return false;
}

// The rectangle grown about its centre to at least the touch size on each side.
UIRect Grown(const UIRect& r, float size) {
  // A 30x60 rectangle and a size of 48 give 48x60, with x moved 9 to the left; the side already
  // long enough stays as it is.
  const float w = std::max(r.width, size), h = std::max(r.height, size);
  return {r.x - (w - r.width) * 0.5f, r.y - (h - r.height) * 0.5f, w, h};
}

// Zero inside the rectangle. For one spanning 0 to 10 both ways, the point (13, 14) is 3 and 4
// away, so 5.
float Distance(const UIRect& r, glm::vec2 p) {
  const float dx = std::max({r.x - p.x, 0.0f, p.x - r.xMax()}), dy = std::max({r.y - p.y, 0.0f, p.y - r.yMax()});
  return std::sqrt(dx * dx + dy * dy);
}

void FindCanvases(GameObject& o, std::vector<Canvas*>& out) {
  // An inactive object hides its whole branch, canvases below it included.
  if (!o.alive() || !o.activeInHierarchy()) return;
  if (Canvas* c = o.GetComponent<Canvas>()) out.push_back(c);
  for (auto& child : o.children()) FindCanvases(*child, out);
}

// Clip, alpha and raycasts go down by value, so what one branch changes never reaches its
// siblings.
void Walk(const GameObject& o, const ui::Layout& parent, bool clipped, const UIRect& clip, bool top, float alpha,
          bool raycasts, std::vector<UIDrawItem>& out) {
  if (!o.alive() || !o.activeInHierarchy()) return;
  if (!top && o.GetComponent<Canvas>()) return;  // a nested canvas draws on its own
  // The top object must carry a Canvas, as DrawList's does; the parent layout passed with it is
  // not read.
  const ui::Layout layout = top ? ui::CanvasLayout(o.GetComponent<Canvas>()->referenceResolution)
                                : ui::ChildLayout(parent, o);
  const UIRect rect = layout.CanvasRect();
  const Mask* mask = o.GetComponent<Mask>();
  const bool masking = mask && mask->enabled;
  const bool visible = !masking || mask->showMaskGraphic;
  // Read before the graphics are listed, so a group covers its own object too. Nested groups
  // multiply: 0.5 inside 0.5 draws at 0.25. One group that lets presses through does so for
  // everything below it.
  if (const CanvasGroup* group = o.GetComponent<CanvasGroup>()) {
    alpha *= group->alpha;
    raycasts = raycasts && group->blocksRaycasts;
  }
  for (auto& c : o.components()) {
    auto* g = dynamic_cast<Graphic*>(c.get());
    // Gets the clip from above; a mask on this same object cuts only its children.
    if (g && g->alive() && g->enabled()) out.push_back({g, rect, clipped, clip, visible, alpha, raycasts});
  }
  bool childClipped = clipped;
  UIRect childClip = clip;
  if (masking) {
    // A mask inside a mask can only narrow the clip, never widen it.
    childClip = clipped ? clip.Intersect(rect) : rect;
    childClipped = true;
  }
  for (auto& child : o.children()) Walk(*child, layout, childClipped, childClip, false, alpha, raycasts, out);
}
}  // namespace

std::vector<Canvas*> Canvases() {
  std::vector<Canvas*> out;
  for (Scene* s : LoadedScenes())
    for (auto& root : s->roots()) FindCanvases(*root, out);
  // Stable, so canvases of equal sortingOrder keep the scene order they were found in.
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return out;
}

std::vector<UIDrawItem> DrawList(const Canvas& canvas) {
  std::vector<UIDrawItem> out;
  Walk(canvas.gameObject(), {}, false, {}, true, 1.0f, true, out);
  return out;
}

void SetMinimumTouchSize(float referencePixels) { minimumTouch = std::max(0.0f, referencePixels); }

Graphic* Raycast(glm::vec2 point) {
  // A control smaller than a fingertip also takes the presses just around it, over what
  // lies beneath; where two such margins meet, the nearer control has it.
  Graphic* near = nullptr;
  float nearest = 0.0f;
  const std::vector<Canvas*> canvases = Canvases();
  // Both loops run backwards, since the lists are back to front and the topmost graphic must be
  // met first.
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    const std::vector<UIDrawItem> items = DrawList(**it);
    for (auto item = items.rbegin(); item != items.rend(); ++item) {
      if (!item->graphic->raycastTarget || !item->raycasts) continue;
      // Tested before the margin as well, so a control cannot be pressed through its margin
      // outside its mask.
      if (item->clipped && !item->clip.Contains(point)) continue;
      // The first graphic really under the point ends the search. If it presses no interactable
      // control, a margin met earlier, and so in front, wins over it: a small button on a panel
      // takes a press just beside it, while a neighbouring button under the point keeps its own.
      if (item->rect.Contains(point)) return near && !PressesControl(*item->graphic) ? near : item->graphic;
      if (minimumTouch <= 0.0f || !Grown(item->rect, minimumTouch).Contains(point)) continue;
      const float d = Distance(item->rect, point);
      // Strictly nearer, so at equal distance the one in front stays.
      if ((!near || d < nearest) && PressesControl(*item->graphic)) {
        near = item->graphic;
        nearest = d;
      }
    }
  }
  return near;
}

}  // namespace qh::UISystem
